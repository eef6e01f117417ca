/*
 * Runs the whole program on scripted keys against a small catalogue written to a working
 * directory, and checks the listing that F4 on the search screen makes in index order. A script
 * passes from menu choice 3 through F4 to a choice of field; F2 pressed before F4 moves the output
 * from the screen to the printer or a file. What comes out is read from three places: the screen
 * the program waits at when the keys end, the screens dumped on the way, and the report files left
 * in the directory. The catalogue has to be written before each run, since the program reads it
 * from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "form/form_catalog.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;
using IndexEntries = std::vector<std::pair<std::string, std::int32_t>>;

// The first 38 characters of TITLE of each entry in a DISK report, in the report's order.
std::vector<std::string> reportedTitles(const std::string& report) {
  std::vector<std::string> titles;
  const std::vector<std::string> lines = crLfLines(report);
  // Three heading lines come first, then six lines an entry with the title on the first. The bound
  // asks for a whole block: five entries and two closing lines make 35 lines, so the step to 33
  // ends the loop and the total is not taken for a title.
  for (std::size_t at = 3; at + 5 < lines.size(); at += 6) {
    std::string title = lines[at].substr(0, 38);
    // For a title all blank the search gives npos, and npos + 1 wraps to 0, so the whole string
    // goes and an empty title is kept in the list.
    title.erase(title.find_last_not_of(' ') + 1);
    titles.push_back(title);
  }
  return titles;
}

class AlphabeticalListing : public ::testing::Test {
 protected:
  // By title the index gives entries 2, 5, 6, 4, 1; by stars it gives 4, 1, 5, 3, 2, 6. The
  // expected orders and counts below rest on these six entries, so a change here reaches most of
  // the tests.
  AlphabeticalListing() {
    catalog.add({{Field::Title, "zulu"}, {Field::Stars, "CAINE"}});         // 1
    catalog.add({{Field::Title, "ALIEN"}, {Field::Stars, "WEAVER"}});       // 2
    catalog.add({{Field::Title, ""}, {Field::Stars, "NOBODY"}});            // 3: no title key
    catalog.add({{Field::Title, "Zulu"}, {Field::Stars, "BAKER"}});         // 4
    catalog.add({{Field::Title, "ALIEN"}, {Field::Stars, "HURT"}}, 9);      // 5: deleted, keys kept
    catalog.add({{Field::Title, "ALIENS"}, {Field::Stars, "WEAVERLING"}});  // 6
    catalog.write(true);
  }

  // Declared ahead of the catalogue so that it is constructed first and destroyed last.
  WorkingDirectory directory;
  TestCatalog catalog{1, 1};
};

TEST_F(AlphabeticalListing, OffersTheThreeIndexes) {
  const RunResult result = runKornix("3{F4}");
  EXPECT_EQ(result.waitingPicture(19, 23),
            "                                               LIST ALL ENTRIES:\n"
            "\n"
            "                                               F1 - Alphabetically by Title\n"
            "                                               F2 - Alphabetically by Star(s).\n"
            "                                               F3 - Alphabetically by Director\n");
  EXPECT_EQ(result.waitingText(25, 69, 12), " F10 - EXIT ");
}

TEST_F(AlphabeticalListing, ListsByCharacterCodeWithEqualKeysInTheOrderIndexed) {
  // Three F2 choose a file, and the name LIST typed without an extension becomes LIST.DOC.
  // Capitals sort before small letters, which puts Zulu ahead of zulu.
  const RunResult result = runKornix("3{F2}{F2}{F2}{F4}LIST{Enter}{F1}");
  EXPECT_EQ(result.waitingText(4, 8, 4), "zulu") << "the last entry reported stays on the form";
  EXPECT_EQ(result.waitingText(18, 48, 22), "NO OTHER MATCHES FOUND");
  const std::string report = fileText("LIST.DOC");
  EXPECT_EQ(crLfLines(report).at(0), "ALPHABETICAL LISTING OF ALL ENTRIES");
  EXPECT_EQ(reportedTitles(report), (std::vector<std::string>{"ALIEN", "ALIEN", "ALIENS", "Zulu", "zulu"}));
  // The blank after the number keeps a longer number that begins with 2 from matching.
  EXPECT_NE(report.find("ENTRY NUMBER:  2 "), std::string::npos);
  EXPECT_LT(report.find("ENTRY NUMBER:  2 "), report.find("ENTRY NUMBER:  5 ")) << "equal keys in entry order";
  EXPECT_EQ(crLfLines(report).back(), "TOTAL VALUE: $       0.00");
}

TEST_F(AlphabeticalListing, AStarsCriterionStartsTheStarListingAtItsFirstKeyAndRunsToTheEnd) {
  // Down moves from the title to the stars field. Enter on the empty name prompt writes to
  // VIDEO.DOC, and the x answers the wait at the end.
  runKornix("3{Down}WEAV{F2}{F2}{F2}{F4}{Enter}{F2}x");
  EXPECT_EQ(reportedTitles(fileText("VIDEO.DOC")), (std::vector<std::string>{"ALIEN", "ALIENS"}));
}

TEST_F(AlphabeticalListing, ACriterionOfAnotherFieldIsNotAStart) {
  runKornix("3{Down}WEAV{F2}{F2}{F2}{F4}{Enter}{F1}x");
  // Five is every entry but the third, whose blank title has no key.
  EXPECT_EQ(reportedTitles(fileText("VIDEO.DOC")).size(), 5u);
}

TEST_F(AlphabeticalListing, ACriterionNoKeyBeginsWithEndsTheListingAtOnce) {
  // The x answers the prompt, after which the search form is back.
  const RunResult result = runKornix("3NOTHING{F4}{F1}{dump}x");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 22).substr(0, 37), "NOT FOUND IN INDEX.  Push any key... ");
  EXPECT_EQ(result.waitingText(14, 48, 21), "ENTER THE INFORMATION");
}

TEST_F(AlphabeticalListing, ToTheScreenEachEntryWaitsForF1AndF9Ends) {
  // The first F1 chooses the title index; the second steps from one ALIEN to the other, which is
  // listed although it is deleted.
  const RunResult result = runKornix("3{F4}{F1}{dump}{F1}{dump}{F9}");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 1).substr(59, 18), " ENTRY:          2");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 1).substr(59, 18), " ENTRY:          5");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 4).substr(59, 15), " ENTRY DELETED ");
  EXPECT_EQ(result.waitingText(14, 48, 21), "ENTER THE INFORMATION");
}

TEST_F(AlphabeticalListing, ToThePrinterTheHeadingCountsThreeLines) {
  // 3 heading lines and 6 lines an entry reach 54 or more only with the ninth entry (57): 11 entries in all.
  for (int n = 7; n <= 12; ++n) catalog.add({{Field::Title, "TITLE " + std::to_string(n)}});
  // The fixture wrote the catalogue with six entries, so data and indexes are written again to
  // take in the new ones.
  catalog.write(true);
  runKornix("3{F2}{F4}{F1}x", withPrinterFile());
  const std::vector<std::string> printed = sheets(fileText("PRN.TXT"));
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(crLfLines(printed[0]).size(), 3u + 9 * 6);
  // Entries ten and eleven take twelve lines and the closing two; the heading is not repeated on
  // this sheet.
  EXPECT_EQ(crLfLines(printed[1]).size(), 2u * 6 + 2);
}

TEST_F(AlphabeticalListing, AMissingIndexForTheChosenFieldLeadsBackToTheMenuWhileTheOthersList) {
  // This is the index by stars, the one F2 chooses after F4.
  std::filesystem::remove("VIDEOS02.NDX");
  RunResult result = runKornix("3{F4}{dump}{F2}");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 25).substr(0, 21), " THE INDEX IS OFF... ");
  EXPECT_EQ(result.waitingText(9, 28, 30), " <3> Search / Printed Reports ");
  runKornix("3{F2}{F2}{F2}{F4}{Enter}{F1}x");
  EXPECT_EQ(reportedTitles(fileText("VIDEO.DOC")).size(), 5u) << "the title index goes on to its end";
}

TEST(AlphabeticalListingWithoutIndexes, IsRefusedAndLeadsBackToTheMenu) {
  WorkingDirectory directory;
  // Without the fixture, because no index may exist here; the last check shows that the refused
  // listing does not create one.
  TestCatalog catalog(1, 0);
  catalog.add({{Field::Title, "ALIEN"}});
  catalog.write();
  const RunResult result = runKornix("3{F4}{dump}x");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 5).substr(9, 39), "INDEXING IS REQUIRED FOR THIS FUNCTION.");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 12).substr(9, 25), "Push any key for menu... ");
  EXPECT_EQ(result.waitingText(9, 28, 30), " <3> Search / Printed Reports ");
  EXPECT_FALSE(std::filesystem::exists("VIDEOS01.NDX"));
}

TEST_F(AlphabeticalListing, ASaveChangesTheKeysAndTheListingGoesOnAfterTheOldKey) {
  // On the first ALIEN (entry 2) the title becomes ZZIEN: the listing shows it again as saved, goes on with the
  // second ALIEN, which followed the old key, and passes over the changed entry under its new key: each entry
  // once.
  std::string keys = "3{F4}{F1}{dump}ZZ{F5}{dump}";
  // Each step shows one more entry: 5, 6, 4 and 1, then the end, which makes seven dumps with the
  // two above.
  for (int step = 0; step < 5; ++step) keys += "{F1}{dump}";
  const RunResult result = runKornix(keys + "x");
  EXPECT_EQ(readEntry(2).field(Field::Title), padded("ZZIEN"));
  // ZZIEN now stands between ALIENS and Zulu, right in the way of the walk, so entry 2 would come
  // up again after 6 if it were not passed over.
  EXPECT_EQ(indexEntries(1), (IndexEntries{{padded("ALIEN"), 5},
                                           {padded("ALIENS"), 6},
                                           {padded("ZZIEN"), 2},
                                           {padded("Zulu"), 4},
                                           {padded("zulu"), 1}}));
  std::vector<int> shown;
  for (std::size_t at = 0; at < 6; ++at) shown.push_back(std::stoi(dumpRow(result.dumps.at(at), 1).substr(67, 10)));
  EXPECT_EQ(shown, (std::vector<int>{2, 2, 5, 6, 4, 1}));
  EXPECT_EQ(dumpRow(result.dumps.at(6), 18).substr(47, 22), "NO OTHER MATCHES FOUND");
}

TEST_F(AlphabeticalListing, SavingTheShownEntryAgainStillGoesOnWithTheEntryThatFollowedIt) {
  // The title stays ALIEN through both saves. A step taken from a key put back behind its equal
  // would miss entry 5 and lead to ALIENS.
  const RunResult result = runKornix("3{F4}{F1}{F5}{F5}{dump}{F1}{dump}");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 1).substr(59, 18), " ENTRY:          2");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 1).substr(59, 18), " ENTRY:          5") << "the second ALIEN";
}

}  // namespace
}  // namespace kornix::testing
