/*
 * Checks that a catalogue survives the way out to CSV and back, byte for byte, and that an import
 * which cannot finish changes nothing. Catalogues are stored in temporary directories, and the
 * calls under test find them through the current directory, so each step depends on which
 * directory is current. The failure tests build the indexes, switch them on, snapshot every file
 * and compare the snapshot after the import has thrown. Other tests read the records and index
 * trees directly, or run the export command and compare its output.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "catalog/level.h"
#include "ndx/ndx_test_support.h"
#include "ndx/tree_check.h"
#include "support/scenario.h"
#include "utility/check/catalog_check.h"
#include "utility/edits/index_switch.h"
#include "utility/export/catalog_export.h"
#include "utility/import/catalog_import.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_error.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

using catalog::Field;

// Every field of every level, with the characters that make CSV and code page 437 interesting; the TITLE
// fills its 40 characters.
std::vector<StoredEntry> awkwardEntries() {
  // Each field is filled to its full width with a letter of its own, 'A' for field 0, 'B' for
  // field 1 and so on, so a value cut short or put in the wrong field shows up in the comparison.
  StoredEntry full;
  for (int i = 0; i < catalog::FieldCount; ++i) {
    const auto field = static_cast<Field>(i);
    full.fields[field] = std::string(catalog::fieldLocation(field).width, static_cast<char>('A' + i));
  }
  // Byte 82 is e-acute in code page 437, and the comma and the quotes force the CSV field to be
  // quoted with its quotes doubled.
  StoredEntry awkward = entry("Am\x82lie, \"le fabuleux\"", "Audrey Tautou", "Jean-Pierre Jeunet");
  awkward.fields[Field::Renamable1] = "two\r\nlines";
  awkward.fields[Field::Value] = "12.50";
  // Bytes above 7F stand for other characters in code page 437 than in Latin-1: AB is the one-half
  // sign and B2 a shaded block. A conversion by the wrong table would not bring them back.
  awkward.fields[Field::Renamable8] = "\xAB magnifique \xBB \xB2\xB2 \xAC\x9C";
  awkward.fields[Field::Studio] = "Claudie Ossard, UGC";
  awkward.fields[Field::Renamable11] = "B\x01";
  // RoundTrip counts on there being exactly five entries here. The fourth has neither a title nor
  // a star, so blank fields make the trip too.
  return {full, awkward, entry("Alien", "Sigourney Weaver", "Ridley Scott", true), entry("", "", "Nobody"),
          entry("Zulu", "Michael Caine", "Cy Endfield")};
}

// Where two files first differ, or nothing when they are the same.
std::string firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // The four-iterator form stops at the end of the shorter file. For {1, 2} against {1, 2, 3} it
  // stops at index 2 with only x at its end, which gives "byte 2: end against 3".
  const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (x == a.end() && y == b.end()) return "";
  const auto at = x - a.begin();
  return "byte " + std::to_string(at) + ": " + (x == a.end() ? "end" : std::to_string(*x)) + " against " +
         (y == b.end() ? "end" : std::to_string(*y));
}

// The export runs with `from` as the current directory, so csv should be an absolute path; a
// relative one would be resolved there and mean another file once this returns.
std::filesystem::path exportTo(const TemporaryDirectory& from, const std::filesystem::path& csv) {
  CurrentDirectory in(from.path());
  utility::exportCatalogToFile({}, csv.string());
  return csv;
}

// A file that cannot be opened reads as an empty string, so a missing export fails the caller's
// comparison instead of throwing.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// An empty catalogue at a level: only its control file.
void makeEmptyCatalogue(const TemporaryDirectory& directory, int level) {
  // Declared before the control file and so destroyed after it: the directory stays current until
  // the control file is gone.
  CurrentDirectory in(directory.path());
  catalog::ControlFile control;
  control.open("VIDEOS.KXR");
  control.setLevel(level);
}

class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, ExportThenImportIntoAnEmptyCatalogueGivesIdenticalRecords) {
  const int level = GetParam();
  TemporaryDirectory source;
  {
    CurrentDirectory in(source.path());
    storeEntries(level, awkwardEntries());
  }
  TemporaryDirectory scratch;
  const auto csv = exportTo(source, scratch.path() / "out.csv");

  TemporaryDirectory target;
  // The level has to be set before the import, because the catalogue decides which columns are
  // allowed: a column its level does not have is refused.
  makeEmptyCatalogue(target, level);
  {
    CurrentDirectory in(target.path());
    const utility::ImportResult result = utility::importCatalog({}, csv.string());
    EXPECT_EQ(result.entries, 5u);
    EXPECT_EQ(result.first, 1u);
    EXPECT_EQ(result.last, 5u);
  }
  std::vector<std::string> files = {"VIDEOS.DAT", "VIDEOS.KXR"};
  // Only the files this level uses are compared; the expectation after the loop checks that the
  // import made no VIDEOS.DA2 at a level without one.
  if (catalog::usesSecondFile(level)) files.push_back("VIDEOS.DA2");
  if (catalog::usesThirdFile(level)) files.push_back("VIDEOS.DA3");
  for (const std::string& file : files) EXPECT_EQ(firstDifference(target.read(file), source.read(file)), "") << file;
  EXPECT_EQ(target.exists("VIDEOS.DA2"), catalog::usesSecondFile(level));
}

INSTANTIATE_TEST_SUITE_P(Levels, RoundTrip, ::testing::Values(catalog::CollectorLevel, catalog::AdvancedLevel,
                                                              catalog::ProfessionalLevel),
                         [](const auto& level) { return std::string(catalog::levelName(level.param)); });

TEST(CsvRoundTrip, ImportThenExportGivesTheSameCsv) {
  // The text has to be just what an export writes, or the comparison fails for reasons of style:
  // quotes only around fields with a comma, a quote or a line break, CRLF after each row, and
  // entry numbers from 1. Row 2 is a deleted entry, row 3 a blank one.
  const std::string csv =
      "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE\r\n"
      "1,2,\"Say \"\"cheese\"\"\",\"Laurel, Hardy\",Leo McCarey,A-1,\"line\r\nbreak\",9.99\r\n"
      "2,9,Am\xC3\xA9lie \xE2\x96\x93\xE2\x96\x93 \xC2\xBD,,Jeunet,\xCE\xB1\xC3\x9F,\xE2\x99\xA5,\r\n"
      "3,2,,,,,,\r\n";
  WorkingDirectory directory;
  writeText(directory.path() / "in.csv", csv);
  EXPECT_EQ(utility::importCatalog({}, "in.csv").entries, 3u);
  utility::exportCatalogToFile({}, "out.csv");
  EXPECT_EQ(fileText(directory.path() / "out.csv"), csv);
}

TEST(CsvImport, WithoutAStatusColumnEntriesAreInUseAndTheEntryColumnIsNotUsed) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("First", "", "")});
  // The lower-case "title" must still match the field, and the 77 must have no effect: the new
  // entry gets number 2, the next one free.
  writeText(directory.path() / "in.csv", "title,Entry\r\nSecond,77\r\n");
  const utility::ImportResult result = utility::importCatalog({}, "in.csv");
  EXPECT_EQ(result.first, 2u);
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), 1, {});
  EXPECT_EQ(data.read(2).status(), 2);
  // TITLE is stored padded with spaces to its 40 characters: 6 for "Second" and 34 spaces.
  EXPECT_EQ(data.read(2).field(Field::Title), "Second" + std::string(34, ' '));
  EXPECT_EQ(data.read(1).nextEntry(), 2.0f) << "linked behind the entry written last";
  EXPECT_EQ(data.read(2).previousEntry(), 1.0f);
}

// One faulty CSV, the level of the catalogue it is imported into, and the exact text of the error.
// The name becomes part of the test's name, so it can hold only letters, digits and underscores.
struct BadCsv {
  const char* name;
  int level;
  std::string csv;
  const char* message;
};

class BadCsvImport : public ::testing::TestWithParam<BadCsv> {};

TEST_P(BadCsvImport, SaysWhichRowAndWhyAndLeavesTheCatalogueAsItWas) {
  WorkingDirectory directory;
  storeEntries(GetParam().level, {entry("Alien", "Weaver", "Scott")});
  // With the indexes built and switched on, the snapshot holds index files too, and an import that
  // touched them before finding the fault would be caught.
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  writeText(directory.path() / "in.csv", GetParam().csv);
  const auto before = directoryBytes(directory);
  try {
    utility::importCatalog({}, "in.csv");
    // FAIL returns from the test at once, so an import that wrongly succeeds is reported here
    // without the comparison below.
    FAIL() << "imported";
  } catch (const utility::UtilityError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
  EXPECT_EQ(directoryBytes(directory), before);
}

// Rows count from the header as row 1, so a fault in the second data row is in row 3. The literal
// is split after \xAC because the digit 5 would otherwise join the hex escape. In the last case E9
// is e-acute in Latin-1, but in UTF-8 it opens a three-byte sequence, which the "l" after it
// breaks.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadCsvImport,
    ::testing::Values(
        BadCsv{"UnclosedQuote", 1, "TITLE,STAR(s)\r\nA,B\r\n\"C,D\r\n", "in.csv, row 3: a quoted field is not closed"},
        BadCsv{"RowOfTheWrongWidth", 1, "TITLE,STAR(s)\r\nA,B\r\nC\r\n",
               "in.csv, row 3: 1 fields, but the header has 2"},
        BadCsv{"FieldTooLong", 1, "TITLE,VALUE\r\nA,123456789\r\n", "in.csv, row 2: VALUE has 9 characters, the field holds 8"},
        BadCsv{"CharacterOutsideCodePage437", 1, "TITLE\r\nA\r\nPrice \xE2\x82\xAC" "5\r\n",
               "in.csv, row 3: TITLE holds the character \"\xE2\x82\xAC\" (U+20AC), which code page 437 cannot hold"},
        BadCsv{"BadStatus", 1, "TITLE,STATUS\r\nA,3\r\n", "in.csv, row 2: STATUS is \"3\"; it must be 2 (in use) or 9 (deleted)"},
        BadCsv{"FieldTheLevelDoesNotHave", 3, "TITLE,STUDIO\r\nA,B\r\n",
               "in.csv, row 1: column 2 (\"STUDIO\"): the catalogue's level ADVANCED has no such field"},
        BadCsv{"UnknownColumn", 1, "TITLE,MEDIUM\r\nA,B\r\n",
               "in.csv, row 1: column 2 (\"MEDIUM\"): no field of this catalogue has that name"},
        BadCsv{"NotUtf8", 1, "TITLE\r\nAm\xE9lie\r\n", "in.csv, row 2: TITLE is not UTF-8 text"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(CsvImport, BadCsvForAMissingCatalogueCreatesNothing) {
  WorkingDirectory directory;
  writeText(directory.path() / "in.csv", "TITLE\r\n\"open\r\n");
  EXPECT_THROW(utility::importCatalog({}, "in.csv"), utility::UtilityError);
  // A count of 1 shows that neither a data file nor a control file was left behind by the failed
  // import.
  EXPECT_EQ(directoryBytes(directory).size(), 1u) << "only the CSV file";
}

TEST(CsvImport, AddsTheKeysOfTheNewEntriesWhileTheIndexesAreOn) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Zulu", "Caine", "Endfield")});
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  writeText(directory.path() / "in.csv", "TITLE,STAR(s),DIRECTOR,STATUS\r\nAlien,,Scott,9\r\nBrazil,Pryce,,2\r\n");
  utility::importCatalog({}, "in.csv");

  const utility::CheckReport report = utility::checkCatalog({});
  // The streamed text is evaluated only when the expectation fails, so front() is not called for a
  // sound report.
  EXPECT_TRUE(report.sound()) << report.problems.front();
  // The tree lists keys in order, not entry numbers: Alien is entry 2, Brazil 3 and Zulu 1. Alien
  // is there although its status is 9, so a deleted entry keeps its key.
  EXPECT_EQ(ndx::checkTree(directory.path() / "VIDEOS01.NDX").entries,
            (std::vector<ndx::IndexEntry>{{ndx::testing::paddedKey("Alien"), 2},
                                          {ndx::testing::paddedKey("Brazil"), 3},
                                          {ndx::testing::paddedKey("Zulu"), 1}}));
  EXPECT_EQ(ndx::checkTree(directory.path() / "VIDEOS02.NDX").entries.size(), 2u) << "the blank STAR(s) left out";
}

// The disk fills in the middle of the import: writes beyond the size limit fail.
TEST(CsvImport, AFailedWriteLeavesEveryFileAsItWas) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {entry("Zulu", "Caine", "Endfield"), entry("Alien", "Weaver", "Scott")});
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  std::string csv = "TITLE,STAR(s),DIRECTOR,STATUS\r\n";
  for (int i = 0; i < 40; ++i) csv += "Title " + std::to_string(i) + ",Star,Director,2\r\n";
  writeText(directory.path() / "in.csv", csv);
  const auto before = directoryBytes(directory);

  std::uintmax_t largest = 0;
  for (const auto& [name, bytes] : before) largest = std::max<std::uintmax_t>(largest, bytes.size());
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit previous = limit;
  // Only the soft limit is lowered, which lets the process raise it again afterwards. The margin
  // above the largest file leaves room for some growth before a write fails.
  limit.rlim_cur = largest + 2 * catalog::Da2RecordLength;
  // SIGXFSZ ends the process by default. Ignored, it lets the write fail with EFBIG instead, which
  // the import can handle; this has to be in place before the limit is.
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string message;
  try {
    utility::importCatalog({}, "in.csv");
  } catch (const utility::UtilityError& error) {
    message = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previousHandler);

  // The message stays empty if the import does not throw, so this also fails for an import that
  // went through.
  EXPECT_NE(message.find("nothing was imported, the catalogue is as it was"), std::string::npos) << message;
  EXPECT_EQ(directoryBytes(directory), before);
}

TEST(CsvExport, WritesTheCatalogueToStandardOutputOrAFile) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  const CommandResult toOutput = runUtilityCommand({"export"});
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(toOutput.out, "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE\r\n1,2,Alien,Weaver,Scott,,,\r\n");
  const CommandResult toFile = runUtilityCommand({"export", "films.csv"});
  EXPECT_EQ(toFile.out, "1 entry exported to films.csv.\n");
  EXPECT_EQ(fileText(directory.path() / "films.csv"), toOutput.out);
  // The temporary file beside the target must be gone once the export has succeeded.
  EXPECT_FALSE(directory.exists("films.csv.new"));
}

TEST(CsvExport, UsesTheCataloguesOwnLabelsInTheHeader) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {});
  // Label 4 is the column between PRODUCER and TYPE, as the expected header below shows.
  EXPECT_EQ(runUtilityCommand({"labels", "4", "MEDIA"}).status, 0);
  const std::string header = runUtilityCommand({"export"}).out;
  EXPECT_EQ(header.substr(0, header.find("\r\n")),
            "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE,CO-STAR(s),PRODUCER,MEDIA,TYPE,YEAR,RATING,"
            "REVIEW-1,REVIEW-2,REVIEW-3");
}

TEST(CsvExport, WithoutACatalogueFailsAndCreatesNothing) {
  WorkingDirectory directory;
  const CommandResult result = runUtilityCommand({"export", "x.csv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "kornix-utility export: there is no catalogue VIDEOS.DAT here (its data file is missing)\n");
  // An empty directory rules out x.csv, a temporary file and a newly made catalogue alike.
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

}  // namespace
}  // namespace kornix::testing
