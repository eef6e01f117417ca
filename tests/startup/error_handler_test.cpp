/*
 * Checks what the error screens do with the keys typed at them and what that does to the settings.
 * Each test writes a KORNIX.KXF, provokes a failure through an absent drive directory or a chain
 * that throws, and reads the screen at which the program waits once the keys have run out.
 */
#include <gtest/gtest.h>

#include "console/platform_error.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

class ErrorHandler : public ::testing::Test {
 protected:
  WorkingDirectory directory;
};

TEST_F(ErrorHandler, AMappedDriveWithoutItsDirectoryIsNotReadyAndF1LeadsToTheFileNameDialog) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
  state::Platform platform;
  // The directory is never created. The drive is mapped, so this gives the "not ready" screen and
  // not the one for a drive without a mapping.
  platform.drives.map('B', (directory.path() / "gone").string());

  const RunResult result = runKornix("x{F1}", std::move(platform));
  EXPECT_EQ(result.waitingText(1, 1, 25), "Current Filename: B:FILMS") << "the file name dialog";
}

TEST_F(ErrorHandler, DiskNotReadyShowsItsChoicesAndIgnoresOtherKeys) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
  state::Platform platform;
  platform.drives.map('B', (directory.path() / "gone").string());

  // The x dismisses the message that comes first; the q reaches the error screen, which must still
  // be showing afterwards.
  const RunResult result = runKornix("xq", std::move(platform));
  EXPECT_EQ(result.waitingText(1, 1, 20), "DATA DISK NOT READY.");
  EXPECT_EQ(result.waitingText(4, 1, 42), "Push F1 to enter a new drive and filename.");
  EXPECT_EQ(result.waitingText(6, 1, 17), "Push ESC to exit.");
}

TEST_F(ErrorHandler, AUtilityThatCannotBeStartedCorrectsTheDataFileName) {
  // Builds a new Platform for each run, as a run takes its platform over.
  const auto failingChain = [] {
    state::Platform platform;
    platform.chain = [](const std::string&) {
      throw console::PlatformError(console::errorcode::FileNotFound, "kornix-utility", "no such program");
    };
    return platform;
  };
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT"));

  RunResult result = runKornix("4", failingChain());
  EXPECT_EQ(result.waitingText(1, 1, 26), "AN ERROR HAS BEEN DETECTED");
  EXPECT_EQ(result.waitingText(3, 1, 16), "ERROR CODE:  53 ");
  EXPECT_EQ(result.waitingText(5, 1, 51), "Correcting invalid data filename.  Push any key... ");
  EXPECT_EQ(recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14), "FILMS.DAT     ") << "only after the key";

  result = runKornix("4x", failingChain());
  // The replacement is VIDEO.DAT, which is not the VIDEOS.DAT that a start without settings uses.
  EXPECT_EQ(recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14), "VIDEO.DAT     ");
  EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ VIDEO      ] ");

  // The run before has changed the name, so it is set again for the Esc case.
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT"));
  runKornix("4{Esc}", failingChain(), 1);
  EXPECT_EQ(recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14), "FILMS.DAT     ") << "Esc leaves it as it was";
}

}  // namespace
}  // namespace kornix::testing
