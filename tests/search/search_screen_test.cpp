/*
 * Checks the search screen around the search itself: the empty form, the help lines, the output
 * modes, clearing, leaving and the index switch. Each test writes a small catalogue, runs the
 * program on a key string and compares parts of the screen it waits at. The last test goes further
 * and looks into the title index on disk, to see that indexes set aside for one search are in use
 * again for the next save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/index_entries.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;

class SearchScreen : public ::testing::Test {
 protected:
  WorkingDirectory directory;
};

TEST_F(SearchScreen, MenuItemThreeOpensAnEmptyFormForTheCriteria) {
  TestCatalog(1).write();
  const RunResult result = runKornix("3");
  EXPECT_EQ(result.waitingPicture(1, 25),
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ PRINT / SEARCH SCREEN ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ENTRY:\n"
            "\n\n"
            "TITLE ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "STAR(s) ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "DIRECTOR ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "CATALOG NO. ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "NOTE ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "VALUE ◄$▒▒▒▒▒▒▒▒►                              ENTER THE INFORMATION\n"
            "                                               TO SEARCH FOR\n"
            "\n\n\n\n\n\n"
            "[ INDEX OFF ]\n"
            "\n\n"
            " F1 - HELP     F2 - MONITOR        F3/4 ALL     F6/7/8 - START      F10 - EXIT\n");
  // "TITLE" with its blank and left arrow takes 7 columns, so the first field starts at column 8.
  EXPECT_EQ(result.waiting.shownCursorRow(), 4);
  EXPECT_EQ(result.waiting.shownCursorColumn(), 8);
}

TEST_F(SearchScreen, F1ShowsTheHelpLinesAndF2CyclesTheOutputModesInTenColumns) {
  TestCatalog(1).write();
  // In the order F2 steps through them from MONITOR, which the sixth press reaches again. Blanks
  // fill each name to ten columns, so a shorter one wipes out the longer one before it.
  const char* const names[] = {"CONTINUOUS", "SINGLE    ", "DISK      ", "LINE - CP ", "LINE - DSK", "MONITOR   "};
  std::string keys = "3{F1}";
  for (const char* name : names) {
    keys += "{F2}";
    // Every pass runs the program afresh with one more F2 in the keys, so no state carries over
    // from the pass before.
    const RunResult result = runKornix(keys);
    EXPECT_EQ(result.waitingText(25, 15, 16), std::string(" F2 - ") + name) << name;
    EXPECT_EQ(result.waitingText(20, 1, 77),
              " F2 - TOGGLE OUTPUT                    :  F3 - LIST ALL ENTRIES SEQUENTIALLY ");
    EXPECT_EQ(result.waitingText(23, 1, 77),
              " F9 - CLEAR SCREEN                     :  F10 - RETURN TO THE MAIN MENU      ");
  }
}

TEST_F(SearchScreen, F9ClearsTheCriteriaAndEscReturnsToTheMenu) {
  TestCatalog(1).write();
  RunResult result = runKornix("3NIGHT{F2}{F9}");
  EXPECT_EQ(result.waitingText(4, 8, 5), std::string(5, '\xB1')) << "fill characters only";
  // One F2 had moved the mode to CONTINUOUS; F9 must put it back to MONITOR along with emptying
  // the fields.
  EXPECT_EQ(result.waitingText(25, 15, 16), " F2 - MONITOR   ");
  result = runKornix("3NIGHT{F10}");
  EXPECT_EQ(result.waitingText(9, 28, 30), " <3> Search / Printed Reports ") << "the Enter of F10 is dropped";
}

TEST_F(SearchScreen, TheNewEntryFormsF1LeadsHere) {
  TestCatalog(1).write();
  const RunResult result = runKornix("1{F1}");
  EXPECT_EQ(result.waitingText(1, 18, 23), " PRINT / SEARCH SCREEN ");
}

TEST_F(SearchScreen, TheIndexSwitchIsBackAsSetAfterANonIndexedSearch) {
  TestCatalog catalog(1, 1);
  catalog.add({{Field::Title, "NIGHT"}});
  catalog.write(true);
  RunResult result = runKornix("3");
  EXPECT_EQ(result.waitingText(22, 1, 12), "[ INDEX ON ]");
  // F8 finds the entry without the indexes and F9 leaves the result for the search screen, where
  // the switch must read ON again.
  result = runKornix("3NIGHT{F8}{F9}");
  EXPECT_EQ(result.waitingText(22, 1, 12), "[ INDEX ON ]");
}

// F7 and F8 search with the indexes off for their scan only: however the search is left (Esc typed during the
// scan, or a report file on a drive that is not there, whose error leads to the file name dialog, left with
// Esc), the main menu shows the indexes on again and the next new entry goes into them.
TEST(SearchWithoutTheIndexes, LeftForTheMenuLeavesTheIndexesOnForTheNextSave) {
  for (const std::string way : {"3QQQ{F8}{ahead}{Esc}", "3{F2}{F2}{F2}{F7}B:LIST{Enter}x{Esc}{Enter}"}) {
    const WorkingDirectory directory;
    TestCatalog catalog(1, 1);
    catalog.add({{Field::Title, "NIGHT"}});
    catalog.write(true);
    // Both ways end at the main menu. There the dump catches the index switch, and ZULU is then
    // saved as entry 2.
    const RunResult result = runKornix(way + "{dump}1ZULU{F5}{Esc}");
    ASSERT_FALSE(result.dumps.empty()) << way;
    EXPECT_EQ(dumpRow(result.dumps.front(), 25).substr(41, 3), "ON ") << way;
    std::string zulu = "ZULU";
    // Index keys are as long as the title field, 40 characters, so the comparison needs the
    // trailing blanks.
    zulu.resize(40, ' ');
    const IndexEntries titles = indexEntries(directory.path(), "VIDEOS01");
    EXPECT_NE(std::find(titles.begin(), titles.end(), std::pair{zulu, std::int32_t{2}}), titles.end()) << way;
  }
}

}  // namespace
}  // namespace kornix::testing
