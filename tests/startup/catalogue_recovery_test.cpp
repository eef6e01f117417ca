/*
 * Checks that a change cut off in the middle is undone when kornix starts. A helper builds the
 * remains of such a save, a journal with the old control bytes beside a control file already
 * overwritten, and the tests then start the program and compare screen, files and entry count.
 */
#include <gtest/gtest.h>

#include "catalog/catalog_journal.h"
#include "console/mbf.h"
#include "startup/startup_sequence.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

// The count is an 8-byte MBF double at offset 2 of the first 14-byte record; the other bytes stay
// zero.
std::vector<std::uint8_t> controlWithCount(double count) {
  std::vector<std::uint8_t> bytes(15 * 14, 0);
  const auto mbf = console::toMbfDouble(count);
  std::copy(mbf.begin(), mbf.end(), bytes.begin() + 2);
  return bytes;
}

// A save cut off after it wrote the control file: its journal is left over with the control file's old bytes.
void leaveCutOffChange(const WorkingDirectory& directory) {
  // Three records, so that neither the count 2 nor the count 3 goes beyond the data file.
  directory.write("VIDEOS.DAT", std::vector<std::uint8_t>(3 * 200, 0));
  directory.write("VIDEOS.KXR", controlWithCount(2));
  console::RollbackJournal journal =
      catalog::beginCatalogueChange(catalog::deriveCatalogNames("VIDEOS.DAT"), console::DriveMap{}, {});
  // The old bytes must be in the journal, and durable, before the control file is overwritten with
  // count 3. The journal is not finished, so it stays behind.
  journal.keepRange("VIDEOS.KXR", 0, 15 * 14);
  journal.makeDurable();
  directory.write("VIDEOS.KXR", controlWithCount(3));
}

TEST(CatalogueRecovery, ChangeCutOffIsUndoneBeforeTheCatalogueIsReadAndTheUserIsTold) {
  WorkingDirectory directory;
  leaveCutOffChange(directory);
  const RunResult run = runKornix("");
  EXPECT_EQ(run.waitingRow(5).substr(0, 58), "THE LAST CHANGE TO VIDEOS.DAT WAS CUT OFF BEFORE IT WAS DO");
  EXPECT_EQ(run.waitingRow(7).substr(0, 52), "ITS FILES HAVE BEEN PUT BACK AS THEY WERE BEFORE IT.");
  EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  EXPECT_EQ(directory.read("VIDEOS.KXR"), controlWithCount(2));
}

TEST(CatalogueRecovery, TheCountPutBackIsTheOneTheProgramStartsFrom) {
  WorkingDirectory directory;
  leaveCutOffChange(directory);
  // Enter dismisses the message about the undone change, which comes before the menu.
  ScenarioTerminal terminal{"{Enter}"};
  console::Console console{terminal};
  state::ProgramState state{console, state::Platform{}};
  EXPECT_EQ(startup::programStart(state), state::Continuation::MainMenu);
  EXPECT_EQ(state.catalog.entryCount, 2);
}

TEST(CatalogueRecovery, NothingLeftOverShowsNothing) {
  WorkingDirectory directory;
  const RunResult run = runKornix("");
  EXPECT_EQ(run.waitingRow(5).find("CUT OFF"), std::string::npos);
  // Asked again after the run: the run has left no journal of its own either.
  EXPECT_EQ(catalog::recoverCatalogue(catalog::deriveCatalogNames("VIDEOS.DAT"), console::DriveMap{}, {}).found,
            console::RollbackJournal::Found::Nothing);
}

}  // namespace
}  // namespace kornix::testing
