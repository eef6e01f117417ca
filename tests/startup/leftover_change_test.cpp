/*
 * Checks what kornix does at its start with a journal found beside the catalogue. A journal of a
 * cut-off change is played back before the control file is read, a file that is no journal stops
 * the start and is kept, a stale journal is set aside, and a cleared one is removed without a
 * message. Most tests prepare the files by hand, run the program and compare screen and bytes. The
 * last one also makes changes through `CatalogChange`, to follow the journal from save to save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "startup/startup_sequence.h"
#include "store/catalog_change.h"
#include "store/catalog_journal.h"
#include "store/journal_format.h"
#include "support/scenario.h"
#include "text/mbf.h"

namespace kornix::testing {
namespace {

// A control file of 15 * 14 = 210 bytes with just the entry count set, in bytes 2 to 9. Two files
// with different counts therefore differ there alone, which tells the old state from the new.
std::vector<std::uint8_t> controlWithCount(double count) {
  std::vector<std::uint8_t> bytes(15 * 14, 0);
  const auto mbf = text::toMbfDouble(count);
  std::copy(mbf.begin(), mbf.end(), bytes.begin() + 2);
  return bytes;
}

// A save cut off after it wrote the control file: its journal is left over with the control file's old bytes.
void leaveCutOffChange(const WorkingDirectory& directory) {
  // The data file holds three entries, enough for both counts used here. With fewer, the start
  // would lower the count itself and hide whether the journal was played back.
  directory.write("VIDEOS.DAT", std::vector<std::uint8_t>(3 * 200, 0));
  directory.write("VIDEOS.KXR", controlWithCount(2));
  store::RollbackJournal journal =
      store::beginCatalogChange(catalog::deriveCatalogNames("VIDEOS.DAT"), platform::DriveMap{}, {});
  // Keeps the whole control file while it still says 2. Overwriting it before `makeDurable` would
  // be the order a real save must avoid; `done` is not called, so the journal remains.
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
  // One Enter for the message that the change was undone; without it the start would not get to
  // the menu.
  ScenarioTerminal terminal{"{Enter}"};
  terminal::Console console{terminal};
  state::ProgramState state{console, state::Platform{}};
  EXPECT_EQ(startup::programStart(state), state::Continuation::MainMenu);
  // The control file said 3 when the program started, so 2 proves that the journal was played back
  // before the count was read.
  EXPECT_EQ(state.catalog.entryCount, 2);
}

TEST(CatalogueRecovery, FileOfTheJournalsNameThatIsNoJournalHasAScreenOfItsOwnAndIsKept) {
  WorkingDirectory directory;
  directory.write("VIDEOS.DAT", std::vector<std::uint8_t>(2 * 200, 0));
  directory.write("VIDEOS.KXR", controlWithCount(2));
  // Nine bytes of plain text under the journal's name: a user's file that must be neither played
  // back nor deleted.
  const std::vector<std::uint8_t> notes{'m', 'y', ' ', 'n', 'o', 't', 'e', 's', '\n'};
  directory.write("VIDEOS.KXJ", notes);
  const RunResult run = runKornix("");
  EXPECT_EQ(run.waitingPicture(5, 11),
            "THE JOURNAL VIDEOS.KXJ OF A CHANGE TO VIDEOS.DAT WAS NOT PLAYED BACK:\n"
            "\n"
            "It is not a journal of kornix.\n"
            "Nothing was changed.\n"
            "Move it out of the way, then start again.\n"
            "\n"
            "Push any key to exit...\n");
  EXPECT_EQ(directory.read("VIDEOS.KXJ"), notes);
  EXPECT_EQ(directory.read("VIDEOS.KXR"), controlWithCount(2));
}

// The journal of a change finished through another name of the catalogue's files (a directory of hard links).
TEST(CatalogueRecovery, StaleJournalIsSetAsideAndTheCatalogueOpens) {
  WorkingDirectory directory;
  leaveCutOffChange(directory);
  // A second name for the same file. Putting the change back removes VIDEOS.KXJ, but the journal
  // lives on as OTHER.KXJ.
  std::filesystem::create_hard_link("VIDEOS.KXJ", "OTHER.KXJ");
  ASSERT_EQ(store::putBackLeftoverChange(catalog::deriveCatalogNames("VIDEOS.DAT"), platform::DriveMap{}, {}).found,
            store::RollbackJournal::Found::PutBack);
  // Brings the used journal back under the name the start looks for.
  std::filesystem::rename("OTHER.KXJ", "VIDEOS.KXJ");
  // Playing the journal back a second time would turn this 3 into 2 and lose the later change; the
  // last check of the test rules that out.
  directory.write("VIDEOS.KXR", controlWithCount(3));  // a later change

  const RunResult run = runKornix("");
  EXPECT_EQ(run.waitingPicture(5, 10),
            "THE JOURNAL OF VIDEOS.DAT BELONGS TO A CHANGE ALREADY DONE OR UNDONE\n"
            "\n"
            "THROUGH ANOTHER NAME OF ITS FILES: IT WAS SET ASIDE AS VIDEOS.KXJ.STALE.\n"
            "NOTHING WAS PUT BACK.\n"
            "\n"
            "Push any key to continue...\n");
  EXPECT_TRUE(directory.exists("VIDEOS.KXJ.STALE"));
  EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  EXPECT_EQ(directory.read("VIDEOS.KXR"), controlWithCount(3));
}

TEST(CatalogueRecovery, NothingLeftOverShowsNothing) {
  WorkingDirectory directory;
  const RunResult run = runKornix("");
  EXPECT_EQ(run.waitingRow(5).find("CUT OFF"), std::string::npos);
  EXPECT_EQ(store::putBackLeftoverChange(catalog::deriveCatalogNames("VIDEOS.DAT"), platform::DriveMap{}, {}).found,
            store::RollbackJournal::Found::Nothing);
}

// kornix keeps the journal between its saves, cleared, and removes it when it lets the catalogue go; one left
// behind cleared (kornix killed between saves) is removed at the start without a word.
TEST(CatalogueRecovery, JournalKeptBetweenSavesGoesWithTheProgramAndLeftBehindClearedGoesSilently) {
  WorkingDirectory directory;
  {
    ScenarioTerminal terminal{""};
    terminal::Console console{terminal};
    state::ProgramState state{console, state::Platform{}};
    ASSERT_EQ(startup::programStart(state), state::Continuation::MainMenu);
    // Two changes, so that the second begins with the journal left by the first.
    for (int change = 0; change < 2; ++change) {
      store::CatalogChange made(state.catalog, state.indexes, state.platform.drives);
      // One 14-byte record is enough to give the journal something to keep.
      made.journal().keepRange("VIDEOS.KXR", 0, 14);
      made.done();
    }
    ASSERT_TRUE(directory.exists("VIDEOS.KXJ"));
    const std::vector<std::uint8_t> cleared = directory.read("VIDEOS.KXJ");
    // The check below reads `HeaderSize` bytes from the start, so a shorter file has to stop the
    // test here.
    ASSERT_GE(cleared.size(), store::journal::HeaderSize);
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.begin() + store::journal::HeaderSize,
                            [](std::uint8_t byte) { return byte == 0; }));
    // Closing the catalogue removes the journal, so a copy is taken first to play the one left by
    // a killed program.
    std::filesystem::copy_file("VIDEOS.KXJ", "CLEARED.KXJ");
    state.indexes.close();
    state.closeFiles();
    EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  }
  // The block above has ended the first program, so the catalogue is free for the next run.
  std::filesystem::rename("CLEARED.KXJ", "VIDEOS.KXJ");
  // Saves one entry, to show that the catalogue works as usual after the cleared journal is gone.
  const RunResult run = runKornix("1Three{F5}");
  EXPECT_EQ(run.waitingRow(5).find("CUT OFF"), std::string::npos);
  EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  // One entry of 200 bytes: the two changes above added none.
  EXPECT_EQ(directory.read("VIDEOS.DAT").size(), 200u);
}

}  // namespace
}  // namespace kornix::testing
