/*
 * Drives the listing of a range of entries, started with F3 on the search screen, by scripted keys
 * and checks what reaches the screen, a disk file and the printer. The fixture writes a catalogue
 * of eight entries before its tests run the program; a test then reads either the screen the
 * program is left waiting at or the dumps taken on the way. Both prompts, their refusals and the
 * ways out come first, the three outputs after them. The empty catalogue is tested without the
 * fixture.
 */
#include <gtest/gtest.h>

#include "form/form_catalog.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;

class RangeListing : public ::testing::Test {
 protected:
  RangeListing() {
    // Title and entry number agree, so "TAPE 7" on a screen identifies entry 7. Entry 6 alone gets
    // status 9, the deleted mark that the disk listing must ignore.
    for (int n = 1; n <= 8; ++n) catalog.add({{Field::Title, "TAPE " + std::to_string(n)}}, n == 6 ? 9 : 2);
    catalog.write();
  }

  WorkingDirectory directory;
  TestCatalog catalog{1};
};

TEST_F(RangeListing, AsksForTheFirstAndTheLastEntry) {
  const RunResult result = runKornix("3{F3}");
  EXPECT_EQ(result.waitingText(20, 48, 23), "Entry # to start with: ");
  // The prompt takes 23 columns from column 48, so input begins at 48 + 23 = 71.
  EXPECT_EQ(result.waiting.shownCursorColumn(), 71);
}

TEST_F(RangeListing, AStartOutsideTheEntriesIsRefusedAndAskedAgain) {
  // With eight entries, 0 lies just below the range and 9 just above it; a lone "-" may be typed
  // but gives no usable entry either.
  for (const char* typed : {"0{Enter}", "-{Enter}", "9{Enter}"}) {
    const RunResult result = runKornix(std::string("3{F3}") + typed);
    EXPECT_EQ(result.waitingText(23, 48, 27), "THERE ARE ONLY  8  ENTRIES.") << typed;
    EXPECT_EQ(result.waitingText(20, 48, 30), "Entry # to start with:        ") << typed;
  }
}

TEST_F(RangeListing, AKeyThatCannotBeginANumberDoesNothingAtThePrompt) {
  // Keys above "9", extended keys and control keys: a control key's echo would move the cursor off the prompt
  // or leave its glyph there.
  for (const char* ignored : {"A", "{F1}", "{Up}", "{Enter}", "{BS}", "{Tab}"}) {
    RunResult result = runKornix(std::string("3{F3}") + ignored);
    EXPECT_EQ(result.waitingText(20, 48, 30), "Entry # to start with:        ") << ignored;
    EXPECT_EQ(result.waitingText(23, 48, 14), std::string(14, ' ')) << ignored;
    EXPECT_EQ(result.waiting.shownCursorRow(), 20) << ignored;
    EXPECT_EQ(result.waiting.shownCursorColumn(), 71) << ignored;

    // A second run sends a valid number after the ignored key: only the 5 may stand behind the
    // prompt, and the end prompt shows that the 5 was taken as the start.
    result = runKornix(std::string("3{F3}") + ignored + "5{Enter}");
    EXPECT_EQ(result.waitingText(20, 48, 24), "Entry # to start with: 5") << ignored;
    EXPECT_EQ(result.waitingText(22, 48, 21), "Entry # to end with: ") << ignored;
    EXPECT_EQ(result.waitingRow(21), std::string(80, ' ')) << ignored;
  }
}

TEST_F(RangeListing, AnEndBeforeTheStartIsRefusedAndOnlyTheEndIsAskedAgain) {
  // 3 is an existing entry, so only its place before the start 5 can cause the refusal.
  const RunResult result = runKornix("3{F3}5{Enter}3{Enter}");
  EXPECT_EQ(result.waitingText(20, 48, 24), "Entry # to start with: 5");
  EXPECT_EQ(result.waitingText(22, 48, 30), "Entry # to end with:          ");
  EXPECT_EQ(result.waitingText(23, 48, 27), "THERE ARE ONLY  8  ENTRIES.");
}

TEST_F(RangeListing, EscAtAPromptLeavesForTheMenu) {
  const RunResult result = runKornix("3{F3}5{Enter}{Esc}");
  EXPECT_EQ(result.waitingText(9, 28, 30), " <3> Search / Printed Reports ");
}

TEST_F(RangeListing, ToTheScreenTheEntriesFollowOneAnotherAndEndWithEndOfListing) {
  const RunResult result = runKornix("3{F3}5{Enter}7{Enter}{dump}x");
  const std::string& end = result.dumps.at(0);
  EXPECT_EQ(dumpRow(end, 1).substr(59, 18), "LISTING:         7");
  EXPECT_EQ(dumpRow(end, 4).substr(7, 6), "TAPE 7");
  EXPECT_EQ(dumpRow(end, 16).substr(47, 14), "END OF LISTING");
  EXPECT_EQ(dumpRow(end, 17).substr(47, 28), "Push any key to continue... ");
  EXPECT_EQ(dumpRow(end, 25).substr(68, 12), " F10 - EXIT ");
}

TEST_F(RangeListing, F9HoldsTheScreenUntilAKeyAndEscStopsTheListing) {
  // F9 is typed ahead so that it is already there when the listing begins: the first dump holds
  // entry 5, x lets the listing run on to its end.
  RunResult result = runKornix("3{F3}5{Enter}7{Enter}{ahead}{F9}{dump}x{dump}y");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 1).substr(59, 18), "LISTING:         5");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 16).substr(47, 14), "END OF LISTING");
  result = runKornix("3{F3}5{Enter}7{Enter}{ahead}{Esc}");
  EXPECT_EQ(result.waitingText(14, 48, 21), "ENTER THE INFORMATION");
}

TEST_F(RangeListing, ToDiskTheFileIsNamedAfterTheRangeAndHoldsOnlyTheEntriesDeletedOnesToo) {
  const RunResult result = runKornix("3{F2}{F2}{F2}{F3}5{Enter}6{Enter}{dump}LIST{Enter}x");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 10).substr(49, 28), "Enter drive and file name to");
  const std::vector<std::string> lines = crLfLines(fileText("LIST.DOC"));
  // Two entries of 6 lines make the 12, which leaves no room for a header or a total.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], padded("TAPE 5", 38) + " - " + std::string(38, ' '));
  EXPECT_EQ(lines[6], padded("TAPE 6", 38) + " - " + std::string(38, ' ')) << "marked deleted, listed all the same";
  EXPECT_EQ(lines[11], std::string(79, '-'));
}

TEST_F(RangeListing, ToThePrinterThereIsNoHeaderTotalOrLastFormFeed) {
  runKornix("3{F2}{F3}1{Enter}8{Enter}x", withPrinterFile());
  const std::string printed = fileText("PRN.TXT");
  // PageLineCount starts at 0: nine 6-line entries would fill a sheet, so eight do not.
  EXPECT_EQ(sheets(printed).size(), 1u);
  // Eight entries of 6 lines give 48. A header or a total would raise the count, and a closing
  // form feed would add a second, empty sheet above.
  EXPECT_EQ(crLfLines(printed).size(), 48u);
}

TEST(RangeListingOfNothing, AnEmptyCatalogueTakesNoStartNumber) {
  WorkingDirectory directory;
  TestCatalog(1).write();
  const RunResult result = runKornix("3{F3}1{Enter}");
  EXPECT_EQ(result.waitingText(23, 48, 27), "THERE ARE ONLY  0  ENTRIES.");
}

}  // namespace
}  // namespace kornix::testing
