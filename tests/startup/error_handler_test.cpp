/*
 * Checks what the user sees and can do after a platform error. Two tests start kornix on a drive
 * mapped to a directory that does not exist and work the screen by keys; the third calls
 * `handlePlatformError` directly and compares the continuation it returns, the picture it leaves
 * and the data file name in the settings file.
 */
#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "startup/error_handler.h"
#include "support/scenario.h"
#include "terminal/console.h"

namespace kornix::testing {
namespace {

class ErrorHandler : public ::testing::Test {
 protected:
  WorkingDirectory directory;
};

TEST_F(ErrorHandler, AMappedDriveWithoutItsDirectoryIsNotReadyAndF1LeadsToTheFileNameDialog) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
  state::Platform platform;
  // The drive is mapped but its directory is not created. That gives the screen for a disk not
  // ready, where a drive without a mapping would give error 76.
  platform.drives.map('B', (directory.path() / "gone").string());

  // The x dismisses the message about the indexes, which comes first; F1 then answers the error
  // screen.
  const RunResult result = runKornix("x{F1}", std::move(platform));
  EXPECT_EQ(result.waitingText(1, 1, 25), "Current Filename: B:FILMS") << "the file name dialog";
}

TEST_F(ErrorHandler, DiskNotReadyShowsItsChoicesAndIgnoresOtherKeys) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
  state::Platform platform;
  platform.drives.map('B', (directory.path() / "gone").string());

  // Here x is used up by the message about the indexes, and q is the key the error screen must
  // ignore.
  const RunResult result = runKornix("xq", std::move(platform));
  EXPECT_EQ(result.waitingText(1, 1, 20), "DATA DISK NOT READY.");
  EXPECT_EQ(result.waitingText(4, 1, 42), "Push F1 to enter a new drive and filename.");
  EXPECT_EQ(result.waitingText(6, 1, 17), "Push ESC to exit.");
}

// Error 53 corrects the data file name to VIDEO.DAT once a key is pressed; Esc leaves it as it was. (A utilities
// program that cannot be started, which raised it, has a screen of its own now: the handler is called directly.)
TEST_F(ErrorHandler, FileNotFoundCorrectsTheDataFileNameAfterAKeyAndEscLeavesIt) {
  struct Case {
    const char* keys;
    state::Continuation then;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"x", state::Continuation::ResumeAtPageTest, "VIDEO.DAT     "},
      {"{Esc}", state::Continuation::LeaveAfterError, "FILMS.DAT     "},
  };
  for (const Case& c : cases) {
    // Written anew for each case, since the first one stores VIDEO.DAT in this file.
    directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT"));
    ScenarioTerminal terminal(c.keys);
    terminal::Console console(terminal);
    state::ProgramState program(console, state::Platform{});
    // The state has not been through `programStart`, so the name in memory is set by hand to match
    // the stored one.
    program.settings.dataFileName = "FILMS.DAT";

    const state::Continuation then = startup::handlePlatformError(
        program, platform::PlatformError(platform::errorcode::FileNotFound, "FILMS.KXR", "not here"));

    EXPECT_EQ(then, c.then) << c.keys;
    std::string picture;
    for (int row = 1; row <= 8; ++row) {
      std::string text = console.screen().shownRow(row);
      // Cuts the trailing blanks. On a blank row the search gives `npos`, and `npos + 1` is 0, so
      // the whole row is erased and a bare newline remains.
      picture += text.erase(text.find_last_not_of(' ') + 1) + "\n";
    }
    EXPECT_EQ(picture,
              "AN ERROR HAS BEEN DETECTED\n"
              "\n"
              "ERROR CODE:  53\n"
              "\n"
              "Correcting invalid data filename.  Push any key...\n"
              "FILMS.KXR: not here\n"
              "\n"
              "(Esc leaves the program.)\n")
        << c.keys;
    // The stored name is 14 characters wide: nine for the name and five blanks.
    EXPECT_EQ(recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14), c.stored) << c.keys;
  }
}

}  // namespace
}  // namespace kornix::testing
