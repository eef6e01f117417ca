/*
 * Runs whole search sessions from key scripts and checks the reports they leave on paper and on
 * disk. Each test puts a catalog in its own working directory, replays the keys, then reads back
 * PRN.TXT or a .DOC file and, where prompts matter, the dumped screen rows. The F2 presses before
 * the search choose the output: one for continuous paper, three for a full report in a file, four
 * for one line an entry on paper, five for the same in a file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "form/form_catalog.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;

const std::string Hyphens(79, '-');

// Counts the CR LF lines between form feeds. A printout ending in a form feed leaves an empty last
// part, hence the closing 0 in the expected lists: two lines, a form feed, one line and a form
// feed give 2, 1, 0.
std::vector<std::size_t> linesPerSheet(const std::string& printed) {
  std::vector<std::size_t> counts;
  for (const std::string& sheet : sheets(printed)) counts.push_back(crLfLines(sheet).size());
  return counts;
}

class PrintedReports : public ::testing::Test {
 protected:
  // A search for "NIGHT" in the output mode F2 pressed `toggles` times gives, over `entries` matches.
  std::string printSearch(int level, int entries, int toggles) {
    TestCatalog catalog(level);
    for (int n = 1; n <= entries; ++n) catalog.add({{Field::Title, "NIGHT " + std::to_string(n)}});
    catalog.write();
    std::string keys = "3NIGHT";
    for (int t = 0; t < toggles; ++t) keys += "{F2}";
    runKornix(keys + "{F6}x", withPrinterFile());
    return fileText("PRN.TXT");
  }

  WorkingDirectory directory;
};

TEST_F(PrintedReports, ProfessionalOnContinuousPaperBreaksAfterTheFirstEntryThenEveryThird) {
  const std::string printed = printSearch(5, 7, 1);
  // 27 header lines and a 19-line entry make 46, above 38; then three entries (57 lines) a sheet; the total
  // line after an empty line, and a form feed.
  EXPECT_EQ(linesPerSheet(printed), (std::vector<std::size_t>{46, 57, 57, 2, 0}));
  const std::vector<std::string> first = crLfLines(sheets(printed)[0]);
  EXPECT_EQ(first[0], "LISTING OF VIDEOS THAT MATCH THE FOLLOWING:");
  EXPECT_EQ(first[2], "           TITLE: NIGHT");
  EXPECT_EQ(first[22], "        LOCATION: ");
  // The 27 header lines take indexes 0 to 26, so the entry's 19 lines run from 27 to 45, closed by
  // the hyphens.
  EXPECT_EQ(first[27], padded("NIGHT 1", 38) + " - " + std::string(38, ' '));
  EXPECT_EQ(first[45], Hyphens);
  EXPECT_EQ(crLfLines(sheets(printed)[3]), (std::vector<std::string>{"", "TOTAL VALUE: $       0.00"}));
}

TEST_F(PrintedReports, AdvancedOnContinuousPaperBreaksAfterTwoEntriesThenEveryFourth) {
  // 21 header lines and two entries of 13 lines make 47; the other four entries fill 52.
  EXPECT_EQ(linesPerSheet(printSearch(3, 6, 1)), (std::vector<std::size_t>{21 + 26, 52, 2, 0}));
}

TEST_F(PrintedReports, CollectorOnContinuousPaperBreaksAfterSevenEntriesThenEveryNinth) {
  // An entry takes 6 lines here: 12 + 7 x 6 = 54 on the first sheet and 9 x 6 = 54 on the second,
  // which uses up the 16 entries exactly.
  EXPECT_EQ(linesPerSheet(printSearch(1, 16, 1)), (std::vector<std::size_t>{12 + 42, 54, 2, 0}));
}

TEST_F(PrintedReports, CollectorLinesFill44LinesOfTheFirstSheetThen56) {
  const std::string printed = printSearch(1, 110, 4);
  // One line an entry: 44 and 56 leave 10 of the 110 for the third sheet, which also carries the
  // empty line and the total.
  EXPECT_EQ(linesPerSheet(printed), (std::vector<std::size_t>{12 + 44, 56, 10 + 2, 0}));
  EXPECT_EQ(crLfLines(sheets(printed)[1])[0], padded("NIGHT 45", 30) + " - " + std::string(30, ' ') + "  " +
                                                  std::string(14, ' '));
}

class FileReports : public ::testing::Test {
 protected:
  // Entry 1 is the NIGHT match that has a value. Entry 3, added with 9, is the one the F7 search
  // reports; a search for NIGHT has to pass it over although its title matches.
  FileReports() {
    catalog.add({{Field::Title, "NIGHT TRAIN"}, {Field::Stars, "A"}, {Field::Director, "D"}, {Field::CatalogNo, "VT-1"},
                 {Field::Renamable1, "N"}, {Field::Value, "12.50"}});
    catalog.add({{Field::Title, "METROPOLIS"}});
    catalog.add({{Field::Title, "NIGHT"}}, 9);
    catalog.write();
  }

  WorkingDirectory directory;
  TestCatalog catalog{1};
};

TEST_F(FileReports, DiskWritesTheHeaderTheEntriesAndTheTotalWithCrLf) {
  runKornix("3NIGHT{F2}{F2}{F2}{F6}REPORT{Enter}x");
  // The six lines of an entry at this level, the empty one included. Fields are padded to their
  // width, so trailing blanks belong to the expected bytes.
  const std::string entryOne = padded("NIGHT TRAIN", 38) + " - " + padded("A", 38) + "\r\n\r\n" +
                               "   DIRECTOR: " + padded("D", 40) + std::string(16, ' ') + "\r\n" +
                               "       NOTE: " + padded("N", 25) + "\r\n" + "  CATALOG #: " + padded("VT-1", 14) +
                               "    ENTRY NUMBER:  1     VALUE: $12.50   \r\n" + Hyphens + "\r\n";
  EXPECT_EQ(fileText("REPORT.DOC"),
            "LISTING OF VIDEOS THAT MATCH THE FOLLOWING:\r\n \r\n           TITLE: NIGHT\r\n         STAR(s): \r\n"
            "        DIRECTOR: \r\n  CATALOG NUMBER: \r\n            NOTE: \r\n           VALUE: \r\n\r\n\r\n\r\n\r\n" +
                entryOne + "TOTAL VALUE: $      12.50\r\n");
}

TEST_F(FileReports, ANameWithALetterAbove127GetsItsUtf8SpellingOnLinux) {
  // Key code 130 is the CP437 letter é, so the file name must carry the UTF-8 bytes C3 A9 and not
  // the raw byte 82.
  runKornix("3NIGHT{F2}{F2}{F2}{F6}R{#130}SUM{Enter}x");
  EXPECT_TRUE(std::filesystem::exists("R\u00E9SUM.DOC"));
  EXPECT_FALSE(std::filesystem::exists("R\x82SUM.DOC"));
}

TEST_F(FileReports, LineDskWritesOneLineAnEntryAndNoTotal) {
  runKornix("3NIGHT{F2}{F2}{F2}{F2}{F2}{F6}{Enter}x");
  const std::vector<std::string> lines = crLfLines(fileText("VIDEO.DOC"));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[12], padded("NIGHT TRAIN", 30) + " - " + padded("A", 30) + "  " + padded("VT-1", 14));
}

TEST_F(FileReports, TheDeletedEntrySearchHasNoHeaderButATotal) {
  runKornix("3{F2}{F2}{F2}{F7}{Enter}x");
  const std::vector<std::string> lines = crLfLines(fileText("VIDEO.DOC"));
  // Six lines for the one deleted entry, then the total; its missing VALUE counts as 0.00.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], padded("NIGHT", 38) + " - " + std::string(38, ' '));
  EXPECT_EQ(lines[6], "TOTAL VALUE: $       0.00");
}

TEST_F(FileReports, NamesWithAnExtensionOrTooLongAreAskedForAgain) {
  std::filesystem::create_directory("B");
  state::Platform platform;
  platform.drives.map('B', (directory.path() / "B").string());
  const RunResult result = runKornix("3NIGHT{F2}{F2}{F2}{F6}REPORT.TXT{Enter}{dump}NINECHARS{Enter}{dump}"
                                     "B:NINECHARS{Enter}{dump}B:EIGHTCHR{Enter}{dump}x",
                                     platform);
  for (int refused = 0; refused < 3; ++refused) {
    const std::string& dump = result.dumps.at(static_cast<std::size_t>(refused));
    EXPECT_EQ(dumpRow(dump, 10).substr(49, 28), "Enter drive and file name to") << refused;
    EXPECT_EQ(dumpRow(dump, 11).substr(49, 29), "use for this report: " + std::string(8, ' ')) << refused;
  }
  // With a drive, 14 characters still fit, as in B:EIGHTCHR.DOC; without one, the 13 of
  // NINECHARS.DOC are one too many.
  EXPECT_TRUE(std::filesystem::exists(directory.path() / "B" / "EIGHTCHR.DOC"));
  EXPECT_FALSE(std::filesystem::exists("REPORT.TXT.DOC"));
  EXPECT_FALSE(std::filesystem::exists("NINECHARS.DOC"));
  EXPECT_EQ(dumpRow(result.dumps.at(3), 13).substr(49, 30), "File name: B:EIGHTCHR.DOC acce");
}

// "File name: NAME accepted." stands from column 50: what would pass column 80 is left out, never carried onto
// the form's next row.
TEST_F(FileReports, TheAcceptedNameEndsAtColumn80) {
  std::filesystem::create_directory("B");
  state::Platform platform;
  platform.drives.map('B', (directory.path() / "B").string());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"LIST", "File name: LIST.DOC accepted.  "},
      {"ANNLISTS", "File name: ANNLISTS.DOC accepte"},
      {"B:EIGHTCHR", "File name: B:EIGHTCHR.DOC accep"},
  };
  for (const auto& [typed, shown] : cases) {
    const std::string dump = runKornix("3NIGHT{F2}{F2}{F2}{F6}" + typed + "{Enter}{dump}x", platform).dumps.at(0);
    // Index 49 is column 50 and leaves 31 characters: "File name: " takes 11, B:EIGHTCHR.DOC 14,
    // and 6 remain for " accep".
    EXPECT_EQ(dumpRow(dump, 13).substr(49), shown);
    EXPECT_EQ(dumpRow(dump, 14).substr(0, 6), "VALUE ") << typed << ": the form's row below keeps its label";
  }
}

TEST_F(FileReports, AnotherReportOfTheSameNameReplacesTheFirst) {
  std::filesystem::create_directory("B");
  state::Platform platform;
  platform.drives.map('B', (directory.path() / "B").string());
  runKornix("3NIGHT{F2}{F2}{F2}{F6}B:LIST{Enter}x", platform);
  const std::string first = fileText("B/LIST.DOC");
  EXPECT_EQ(crLfLines(first).size(), 12u + 6 + 1);
  runKornix("3METRO{F2}{F2}{F2}{F2}{F2}{F6}B:LIST{Enter}x", platform);
  // The second report is the shorter one, 13 lines against 19, so lines left over from the first
  // would show in the count.
  EXPECT_EQ(crLfLines(fileText("B/LIST.DOC")).size(), 12u + 1);
}

TEST_F(FileReports, AReportFileThatRunsOutOfSpaceSaysSoAloneAndTheNextReportGetsItsFile) {
  struct Case {
    const char* keys;  // a DISK report larger than the space left
    int endRow;        // where the job's end would say it is done
    const char* endText;
  };
  for (const Case& failing : {Case{"NIGHT{F6}BIG{Enter}", 18, "NO OTHER MATCHES FOUND"},
                              Case{"{F3}1{Enter}3{Enter}BIG{Enter}", 16, "END OF LISTING"}}) {
    // A SMALL.DOC from the previous case could otherwise satisfy the last check without this run
    // having written one.
    std::filesystem::remove("SMALL.DOC");
    // The DISK report for NIGHT needs 553 bytes (181 header, 345 entry, 27 total), the one-line
    // report for METRO 262 (181 + 81), so a limit of 400 stops the first and lets the second
    // through.
    const FileSizeLimit limit(400);
    const RunResult result = runKornix(std::string("3{F2}{F2}{F2}") + failing.keys + "{dump}x" +
                                       "3METRO{F2}{F2}{F2}{F2}{F2}{F6}SMALL{Enter}x");
    const std::string& failed = result.dumps.at(0);
    EXPECT_EQ(dumpRow(failed, 1).substr(1, 18), "Your disk is full.") << failing.keys;
    EXPECT_NE(dumpRow(failed, failing.endRow).substr(47, std::string(failing.endText).size()), failing.endText)
        << failing.keys << ": the report is not done";
    EXPECT_EQ(crLfLines(fileText("SMALL.DOC")).size(), 12u + 1) << failing.keys;
  }
}

// A report takes an entry's texts as the form would show them: control characters and the line-drawing
// characters as blanks, the Greek letters and signs above them as stored; its VALUE counts as it reads then.
TEST(ReportedTexts, ControlAndLineDrawingCharactersReachTheReportAsBlanks) {
  WorkingDirectory directory;
  TestCatalog catalog(1);
  // The VALUE literal is in two pieces because a hex escape takes in every hex digit that follows:
  // unsplit, it would read as the single escape 0D12.
  catalog.add({{Field::Title, "NIGHT\x07\xC4\xE6\xB3X"}, {Field::Stars, "\x01\x1F\xFF"}, {Field::Value, "\x0D" "12.50"}});
  catalog.write();
  runKornix("3NIGHT{F2}{F2}{F2}{F6}REPORT{Enter}x");
  const std::vector<std::string> lines = crLfLines(fileText("REPORT.DOC"));
  ASSERT_EQ(lines.size(), 19u);
  // 07, C4 and B3 become blanks and E6 stays, each in its own column, so the title keeps its
  // length.
  EXPECT_EQ(lines[12], padded("NIGHT  \xE6 X", 38) + " - " + std::string(38, ' '));
  EXPECT_EQ(lines[16].substr(lines[16].size() - 16), "VALUE: $ 12.50  ") << "the carriage return as a blank";
  EXPECT_EQ(lines.back(), "TOTAL VALUE: $      12.50");
}

}  // namespace
}  // namespace kornix::testing
