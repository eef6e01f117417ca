/*
 * Checks who may work on a catalogue when two programs want it at once. The test process plays the
 * other program: it takes a `CatalogLock` of its own on the data file, then runs kornix or its
 * start-up passes in the same working directory and looks at the screen, the exit status and the
 * files left behind. Some tests turn this round and let kornix hold the lock while the test tries
 * to take it. The rest follow the lock through a chain to the utilities and back.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "catalog/catalog_lock.h"
#include "startup/startup_sequence.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using Outcome = catalog::CatalogLock::Outcome;

// Every file of the directory with its bytes.
std::map<std::string, std::vector<std::uint8_t>> filesIn(const TemporaryDirectory& directory) {
  // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
  // in. A file added, removed or changed in one byte makes them differ.
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    const std::string name = entry.path().filename().string();
    files[name] = directory.read(name);
  }
  return files;
}

// The text by which kornix must name the holder of the lock. The holder is this test process, so
// its own command name and process number are expected; `getline` drops the newline that ends
// `/proc/self/comm`.
std::string ownProgram() {
  std::ifstream comm("/proc/self/comm");
  std::string program;
  std::getline(comm, program);
  return program + " (process " + std::to_string(::getpid()) + ")";
}

// Another program on the catalogue: the test itself, holding it through a lock of its own.
class CatalogInUse : public ::testing::Test {
 protected:
  // Tries to take the catalogue for `lock`, as another program would. The drive map is empty, so
  // the callers pass names without a drive letter. On `InUse` the same lock can be tried again
  // later.
  Outcome holdElsewhere(catalog::CatalogLock& lock, const std::string& dataFile) {
    return lock.hold(catalog::deriveCatalogNames(dataFile), platform::DriveMap{});
  }

  // Declared before the lock, so it is destroyed after it: the lock is gone by the time the
  // directory is taken down.
  WorkingDirectory directory;
  catalog::CatalogLock otherProgram;
};

// The other program has gone to the utilities (launch marker set); what it shares with this one must stay as
// it is, or the utilities would not find their way back to it.
TEST_F(CatalogInUse, TheSecondProgramSaysSoAndLeavesEveryFileAsItWas) {
  directory.write("KORNIX.KXF", settingsBytes(15, 1, "FILMS.DAT", 1, state::SettingsFile::LaunchedFromMenu));
  directory.write("FILMS.DAT", std::vector<std::uint8_t>(200, 'v'));
  directory.write("FILMS.KXR", std::vector<std::uint8_t>(14, 3));
  // The snapshot comes after the hold, so whatever the hold itself does to the directory counts as
  // the state before kornix.
  ASSERT_EQ(holdElsewhere(otherProgram, "FILMS.DAT"), Outcome::Held);
  const auto before = filesIn(directory);

  RunResult result = runKornix("", {}, 1);
  EXPECT_EQ(result.waitingPicture(1, 6),
            "CATALOGUE IN USE\n"
            "\n"
            "The catalogue FILMS.DAT is in use by " + ownProgram() + ".\n"
            "Only one program at a time may work on a catalogue: leave it there first.\n"
            "\n"
            "Push any key to exit...\n");
  // Background 1 and foreground 15 from the settings file give 1 * 16 + 15 = 0x1F: the settings
  // are read before the catalogue is refused.
  EXPECT_EQ(result.waitingAttribute(1, 1), 0x1F) << "in the colours of the settings";
  // This covers the launch marker too, which a start that gets its catalogue would have cleared.
  EXPECT_EQ(filesIn(directory), before);

  result = runKornix("x", {}, 1);
  EXPECT_EQ(result.final.shownRow(1).substr(0, 16), "CATALOGUE IN USE") << "the key ends the program at once";
  EXPECT_EQ(filesIn(directory), before);
}

TEST_F(CatalogInUse, TheCatalogueIsHeldFromThePassThatOpensItUntilAnotherIsOpenedOrTheProgramEnds) {
  ScenarioTerminal terminal("");
  terminal::Console console(terminal);
  // Optional so that the program can be ended at a chosen point below while its console and
  // terminal live on.
  std::optional<state::ProgramState> program;
  program.emplace(console, state::Platform{});
  ASSERT_EQ(startup::programStart(*program), state::Continuation::MainMenu);
  EXPECT_EQ(holdElsewhere(otherProgram, "VIDEOS.DAT"), Outcome::InUse);

  ASSERT_EQ(startup::reloadToMenu(*program), state::Continuation::MainMenu);
  EXPECT_EQ(holdElsewhere(otherProgram, "VIDEOS.DAT"), Outcome::InUse) << "kept by every later pass";

  // Changing the stored name by hand makes the next pass move from VIDEOS.DAT to FILMS.DAT.
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT"));
  ASSERT_EQ(startup::reloadToMenu(*program), state::Continuation::MainMenu);
  // A second lock is needed because `otherProgram` is about to take VIDEOS.DAT while this one
  // keeps trying for FILMS.DAT.
  catalog::CatalogLock third;
  EXPECT_EQ(holdElsewhere(third, "FILMS.DAT"), Outcome::InUse);
  EXPECT_EQ(holdElsewhere(otherProgram, "VIDEOS.DAT"), Outcome::Held) << "let go for the next catalogue";

  program.reset();
  EXPECT_EQ(holdElsewhere(third, "FILMS.DAT"), Outcome::Held) << "let go as the program ends";
}

TEST_F(CatalogInUse, ChoosingACatalogueInUseEndsWithTheMessageAndTheOldCatalogueIntact) {
  directory.write("VIDEOS.DAT", std::vector<std::uint8_t>(200, 'v'));
  ASSERT_EQ(holdElsewhere(otherProgram, "FILMS.DAT"), Outcome::Held);
  // Key 5 opens the file name dialog; FILMS is typed without an extension and becomes FILMS.DAT.
  const RunResult result = runKornix("5FILMS{Enter}", {}, 1);
  const std::string message = "The catalogue FILMS.DAT is in use by " + ownProgram() + ".";
  EXPECT_EQ(result.waitingText(3, 1, static_cast<int>(message.size())), message);
  // Record 1 of the 22-byte records holds the name at offset 4, filled with blanks to 14
  // characters. The choice is already stored when the lock is refused.
  EXPECT_EQ(recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14), "FILMS.DAT     ") << "the dialog's choice";
  EXPECT_EQ(directory.read("VIDEOS.DAT"), std::vector<std::uint8_t>(200, 'v'));
  EXPECT_EQ(directory.read("FILMS.DAT"), std::vector<std::uint8_t>{});
}

TEST_F(CatalogInUse, TheChainToTheUtilitiesKeepsTheCatalogue) {
  // Stays empty if the hook is not called, and an empty value does not equal `InUse`, so a chain
  // that does not happen fails the test as well.
  std::optional<Outcome> elsewhereDuringTheChain;
  state::Platform platform;
  platform.chain = [&](const std::string& program) {
    EXPECT_EQ(program, "kornix-utility");
    elsewhereDuringTheChain = holdElsewhere(otherProgram, "VIDEOS.DAT");
    // A chain does not return to its caller, so the hook leaves by an exception.
    throw ChainedAway{};
  };
  runKornix("4", std::move(platform));
  EXPECT_EQ(elsewhereDuringTheChain, Outcome::InUse);
}

// The program the utilities chain back to: it finds the lock handed on and takes up the catalogue again.
TEST_F(CatalogInUse, AProgramHandedTheLockAdoptsIt) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT", 0, state::SettingsFile::LaunchedFromMenu));
  catalog::CatalogLock utilities;
  // Must succeed before going on: the descriptor is dereferenced below, and there is one to hand
  // over just while the lock is held.
  ASSERT_EQ(holdElsewhere(utilities, "FILMS.DAT"), Outcome::Held);
  state::Platform platform;
  // `dup` gives the inheriting lock a descriptor of its own, so letting go of `utilities` does not
  // close it. The duplicate has to be made before the release.
  platform.catalogLock->inherit(::dup(*utilities.descriptor()));
  utilities.release();

  const RunResult result = runKornix("", std::move(platform));
  EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ FILMS      ] ");
  EXPECT_EQ(recordInteger(directory.read("KORNIX.KXF"), 22, 2, 18), 0) << "the launch marker, cleared";
}

TEST_F(CatalogInUse, ANameWithANumberOpensNoCatalogueAndHoldsNone) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "TAPES2.DAT"));
  // TAPES2.DAT is turned away for its digit before the catalogue is opened, so no data file of
  // that name appears.
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(7, 1, 38), "Numbers may not be used in a filename.");
  EXPECT_FALSE(directory.exists("TAPES2.DAT"));
}

}  // namespace
}  // namespace kornix::testing
