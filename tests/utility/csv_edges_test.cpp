// The edges of the CSV: header names under any labels, cells no field can hold, VALUE cells, many bad rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/level.h"
#include "utility/csv/csv.h"
#include "utility/csv/csv_columns.h"
#include "utility/export/catalog_export.h"
#include "utility/import/catalog_import.h"
#include "utility/utility_error.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;
using catalog::Field;

// The temporary stream closes the file at the end of the statement, and binary mode keeps zero
// bytes and line ends as given.
void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::vector<std::string> headerOf(const fs::path& csv) {
  std::ifstream in(csv, std::ios::binary);
  utility::CsvReader reader(in);
  std::vector<std::string> header;
  reader.next(header);
  return header;
}

std::string upperCase(std::string text) {
  // toupper needs the value of an unsigned char; a negative char, as UTF-8 text can have, would be
  // outside its range.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Renamable field n holding a text of its own, so that a field imported into another shows.
std::vector<StoredEntry> entriesWithEveryField() {
  StoredEntry one = entry("Alien", "Weaver", "Scott");
  // Field 3 holds "F3", and so on. The second entry is deleted, so that the STATUS column has two
  // different values to carry.
  for (int n = 1; n <= catalog::LabelTable::Count; ++n) one.fields[catalog::renamableField(n)] = "F" + std::to_string(n);
  one.fields[Field::Value] = "12.50";
  return {one, entry("Zulu", "Caine", "Endfield", true)};
}

struct Labels {
  const char* name;
  std::vector<std::pair<int, std::string>> labels;  // label number and its text, which fits the label's width
  int level = catalog::ProfessionalLevel;
};

// SetUp stores two entries, sets the labels of the case and exports the catalogue; the tests then
// read the header or import the file into another directory. The data files are compared byte for
// byte, so a column taken for the wrong field shows.
class HeaderNames : public ::testing::TestWithParam<Labels> {
 protected:
  void SetUp() override {
    CurrentDirectory in(source.path());
    storeEntries(GetParam().level, entriesWithEveryField());
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    for (const auto& [number, text] : GetParam().labels) control.setLabel(number, text);
    utility::exportCatalogToFile({}, csv.string());
  }

  // Imports the export into `target` and compares its data files with the source's.
  void expectSameRecordsAfterImportInto(const TemporaryDirectory& target) {
    {
      CurrentDirectory in(target.path());
      EXPECT_EQ(utility::importCatalog({}, csv.string()).entries, 2u);
    }
    for (const char* file : {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.DA3"}) {
      EXPECT_EQ(target.read(file), source.read(file)) << file;
    }
    EXPECT_EQ(target.exists("VIDEOS.DA2"), catalog::usesSecondFile(GetParam().level));
  }

  TemporaryDirectory source;
  TemporaryDirectory scratch;
  // Initialised from scratch, which therefore has to be declared above it. The path is used from
  // inside the source and the target directory alike, so it must not be relative.
  fs::path csv = scratch.path() / "out.csv";
};

TEST_P(HeaderNames, AreNeitherEmptyNorRepeated) {
  const std::vector<std::string> header = headerOf(csv);
  ASSERT_EQ(header.size(), 2u + utility::fieldsOfLevel(GetParam().level).size());
  std::set<std::string> names;
  for (const std::string& name : header) {
    EXPECT_FALSE(name.empty());
    // Compared in capitals, so that GUEST and guest count as one name; insert() gives false for a
    // name already in the set.
    EXPECT_TRUE(names.insert(upperCase(name)).second) << name << " repeated";
  }
}

TEST_P(HeaderNames, ImportBackIntoAnEmptyCatalogueOfTheLevel) {
  TemporaryDirectory target;
  {
    CurrentDirectory in(target.path());
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    // The target is told the level but not the labels, so the header must be understood while the
    // default labels are in force.
    control.setLevel(GetParam().level);
  }
  expectSameRecordsAfterImportInto(target);
}

TEST_P(HeaderNames, ImportBackIntoTheSameCatalogueEmptied) {
  TemporaryDirectory target;
  fs::copy_file(source.path() / "VIDEOS.KXR", target.path() / "VIDEOS.KXR");
  {
    CurrentDirectory in(target.path());
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    // The copy brings the labels and the level along, but also describes entries whose data files
    // are not here; the count and the last entry are set back so that the import numbers from 1
    // again.
    control.setEntryCount(0);
    control.setLastEntry(1);
  }
  expectSameRecordsAfterImportInto(target);
}

// The labels are ones an import could take for another column: blank, equal to each other, equal
// to a fixed name, or the default of another field. The last two cases use names of fields their
// level does not have: with label 1 set to TYPE at COLLECTOR, "F1" must still come back into field
// 1.
INSTANTIATE_TEST_SUITE_P(
    Labels, HeaderNames,
    ::testing::Values(Labels{"Defaults", {}},
                      Labels{"Blank", {{1, "    "}, {2, " "}, {4, "     "}, {11, "  "}}},
                      Labels{"Renamed", {{1, "MEMO"}, {4, "MEDIA"}, {11, "SHELF"}}},
                      Labels{"RepeatingOneAnother", {{2, "GUEST"}, {3, "guest"}, {8, "CRITIC"}, {9, "CRITIC"}}},
                      Labels{"FixedNames", {{1, "TIME"}, {2, "TITLE"}, {3, "STATUS"}, {4, "ENTRY"}, {7, "VALUE"}, {11, "STUDIO"}}},
                      Labels{"OtherFieldsDefaults", {{1, "TYPE"}, {3, "NOTE"}, {8, "REVIEW-2"}, {9, "REVIEW-1"}}},
                      Labels{"OwnDefaultInOtherLetters", {{5, "type"}, {6, "Year"}}},
                      Labels{"NameOfAHigherLevelsField", {{1, "TYPE"}}, catalog::CollectorLevel},
                      Labels{"NamesOfAHigherLevelsFields", {{3, "STUDIO"}, {4, "TIME"}, {8, "LOCATION"}},
                             catalog::AdvancedLevel}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(CsvExportHeader, BlankLabelsTakeTheirDefaultsAndRenamedOnesStay) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {});
  {
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    control.setLabel(1, "    ");
    control.setLabel(2, "GUEST");
    control.setLabel(3, "GUEST");
    control.setLabel(4, "TITLE");
    control.setLabel(5, "YEAR");
  }
  const std::string header = runUtilityCommand({"export"}).out;
  // Label 2 is the first GUEST and keeps it. Label 1 is blank, 3 repeats GUEST, 4 is the fixed
  // name TITLE and 5 is the default of label 6, so these four fall back to NOTE, PRODUCER, OTHER
  // and TYPE.
  EXPECT_EQ(header.substr(0, header.find("\r\n")),
            "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE,GUEST,PRODUCER,OTHER,TYPE,YEAR,RATING,"
            "REVIEW-1,REVIEW-2,REVIEW-3");
}

class ImportRefusal : public ::testing::Test {
 protected:
  // The message of the refused import of `csv`; the catalogue must be as it was.
  std::string refusal(const std::string& csv, utility::UnplainValues unplainValues = utility::UnplainValues::Refuse) {
    writeText(directory.path() / "in.csv", csv);
    // Taken after in.csv is written, so that the file is on both sides. Comparing the whole
    // directory shows also that a refused import leaves no file of its own behind.
    const auto before = directoryBytes(directory);
    std::string message;
    try {
      utility::importCatalog({}, "in.csv", unplainValues);
      ADD_FAILURE() << "imported";
    } catch (const utility::UtilityError& error) {
      message = error.what();
    }
    EXPECT_EQ(directoryBytes(directory), before);
    return message;
  }

  void SetUp() override { storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")}); }

  WorkingDirectory directory;
};

struct CellCase {
  const char* name;
  std::string cell;
  const char* message;
};

class BadCell : public ImportRefusal, public ::testing::WithParamInterface<CellCase> {};

TEST_P(BadCell, IsRefusedWithItsRowAndColumn) {
  // The header is row 1 and the good record row 2, so the bad cell is in row 3. The cell goes
  // between quotes unchanged, so a case may not contain a quote itself.
  EXPECT_EQ(refusal("TITLE,DIRECTOR\r\nAlien,Scott\r\nBrazil,\"" + GetParam().cell + "\"\r\n"), GetParam().message);
}

// Places count characters, not bytes: two accented letters of two bytes each put the escape at
// character 3, not 5. Length has two limits: 41 characters exceed the 40 of DIRECTOR and are
// counted exactly, while 61 exceed 60, the most a cell of any column may have, and the message
// gives no exact count.
INSTANTIATE_TEST_SUITE_P(
    Cells, BadCell,
    ::testing::Values(
        CellCase{"ZeroByte", std::string("Gil\0liam", 8),
                 "in.csv, row 3: DIRECTOR holds the control character U+0000 at character 4; a field holds no control "
                 "characters but line breaks"},
        CellCase{"Tab", "Gilliam\t",
                 "in.csv, row 3: DIRECTOR holds the control character U+0009 at character 8; a field holds no control "
                 "characters but line breaks"},
        CellCase{"EscapeAfterAccents", "\xC3\xA9\xC3\xA9\x1B",
                 "in.csv, row 3: DIRECTOR holds the control character U+001B at character 3; a field holds no "
                 "control characters but line breaks"},
        CellCase{"Delete", "Gilliam\x7F",
                 "in.csv, row 3: DIRECTOR holds the control character U+007F at character 8; a field holds no control "
                 "characters but line breaks"},
        CellCase{"SixtyOneCharacters", std::string(61, 'x'), "in.csv, row 3: DIRECTOR has more than 60 characters"},
        CellCase{"LongerThanTheFieldButNotTheWidest", std::string(41, 'x'),
                 "in.csv, row 3: DIRECTOR has 41 characters, the field holds 40"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ImportRefusal, AHeaderOfMoreThan256ColumnsIsRefusedWithoutBeingHeld) {
  std::string header = "TITLE";
  // TITLE and 299 more make 300. The name ENTRY is repeated too, but only the number of columns is
  // reported.
  for (int i = 0; i < 299; ++i) header += ",ENTRY";
  EXPECT_EQ(refusal(header + "\r\nAlien\r\n"), "in.csv, row 1: the header has 300 columns; it may have at most 256");
}

TEST_F(ImportRefusal, ARowWiderThanTheHeaderIsCountedAndTheRowsAfterItRead) {
  // 20000 commas part 20001 fields. Row 3 is good and row 4 has one field too many, so its line
  // shows that reading went on.
  EXPECT_EQ(refusal("TITLE,VALUE\r\n" + std::string(20'000, ',') + "\r\nBrazil,1\r\nZulu,1,2\r\n"),
            "in.csv, row 2: 20001 fields, but the header has 2\nin.csv, row 4: 3 fields, but the header has 2");
}

TEST_F(ImportRefusal, AnUnnamedColumnTooLongIsNamedByItsNumber) {
  EXPECT_EQ(refusal(std::string(61, 'x') + ",TITLE\r\nx,y\r\n"), "in.csv, row 1: column 1 has more than 60 characters");
}

TEST(CsvImportCells, LineBreaksAndTheGlyphsOfControlCodesAreTakenAndComeBackOut) {
  WorkingDirectory directory;
  const std::string csv =
      "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE\r\n"
      "1,2,\"a\rb\nc\r\nd\",\xE2\x98\xBA\xE2\x8C\x82,,,,\r\n";  // U+263A and U+2302: code page 437's 1 and 127
  writeText(directory.path() / "in.csv", csv);
  ASSERT_EQ(utility::importCatalog({}, "in.csv").entries, 1u);
  // The three kinds of line break in TITLE and the two glyphs must come out byte for byte as they
  // went in.
  EXPECT_EQ(runUtilityCommand({"export"}).out, csv);
}

struct ValueCase {
  const char* name;
  std::string cell;
  std::optional<std::string> countedAs;  // what a total counts a VALUE that is not a plain number as
};

class ValueCell : public ::testing::TestWithParam<ValueCase> {};

// Every VALUE the form can store imports as it is; one whose number a total reads otherwise than it looks is
// warned of, and with UnplainValues::Refuse refused.
TEST_P(ValueCell, IsImportedAsItIsAndWarnedOfWhenATotalReadsItOtherwise) {
  WorkingDirectory directory;
  writeText(directory.path() / "in.csv", "TITLE,VALUE\r\nAlien,\"" + GetParam().cell + "\"\r\n");
  const auto before = directoryBytes(directory);
  const std::optional<std::string>& countedAs = GetParam().countedAs;
  const std::string readAs = "VALUE is \"" + GetParam().cell + "\", which a total counts as " + countedAs.value_or("");
  try {
    utility::importCatalog({}, "in.csv", utility::UnplainValues::Refuse);
    EXPECT_FALSE(countedAs) << "imported";
  } catch (const utility::UtilityError& error) {
    EXPECT_EQ(std::string(error.what()), "in.csv, row 2: " + readAs + " (write it as 12.00)");
    EXPECT_EQ(directoryBytes(directory), before);
  }
  // A plain VALUE was imported above; its data file is removed so that the entry 1 read below is
  // the second import's. After a refusal there is no such file, which remove_all accepts.
  std::filesystem::remove_all(directory.path() / "VIDEOS.DAT");
  const utility::ImportResult result = utility::importCatalog({}, "in.csv");
  ASSERT_EQ(result.entries, 1u);
  EXPECT_EQ(result.warnings, countedAs ? std::vector<std::string>{"row 2: " + readAs + "; imported as it is"}
                                       : std::vector<std::string>{});
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::CollectorLevel, {});
  std::string stored = GetParam().cell;
  // Trailing blanks cannot be told from the padding to 8 characters, so "12.00 " is expected as
  // "12.00" and three blanks. For an empty cell find_last_not_of gives npos, npos + 1 is 0, and
  // erase(0) leaves it empty. A cell longer than 8 would make the subtraction below wrap around.
  stored.erase(stored.find_last_not_of(' ') + 1);
  EXPECT_EQ(data.read(1).field(Field::Value), stored + std::string(8 - stored.size(), ' ')) << "stored as written";
}

// A total reads the number at the front and stops where the text no longer fits one: "12,50" gives
// 12, "1.2.3" gives 1.2, "$12.00" gives 0. Text without a digit, such as "gift", is not warned of,
// while "about 5" is.
INSTANTIATE_TEST_SUITE_P(
    Cells, ValueCell,
    ::testing::Values(ValueCase{"Dollars", "$12.00", "0"}, ValueCase{"DecimalComma", "12,50", "12"},
                      ValueCase{"Unit", "12 EUR", "12"}, ValueCase{"Exponent", "1E3", "1000"},
                      ValueCase{"TwoPoints", "1.2.3", "1.2"}, ValueCase{"BlankInside", "1 2", "1"},
                      ValueCase{"NumberInText", "about 5", "0"}, ValueCase{"Hex", "0x1F", "0"},
                      ValueCase{"NegativeDollars", "-$5", "0"},
                      ValueCase{"Plain", "12.00", std::nullopt}, ValueCase{"LeadingPlus", "+12.00", std::nullopt},
                      ValueCase{"TrailingBlank", "12.00 ", std::nullopt}, ValueCase{"LeadingBlank", " 12", std::nullopt},
                      ValueCase{"Negative", "-3", std::nullopt}, ValueCase{"NoWholePart", ".5", std::nullopt},
                      ValueCase{"NoDecimals", "12.", std::nullopt}, ValueCase{"Empty", "", std::nullopt},
                      ValueCase{"TextWithoutANumber", "gift", std::nullopt}, ValueCase{"SignAlone", "-", std::nullopt}),
    [](const auto& tested) { return std::string(tested.param.name); });

std::string valueFault(int row) {
  return "in.csv, row " + std::to_string(row) + ": VALUE is \"$1\", which a total counts as 0 (write it as 12.00)";
}

TEST(ImportWarnings, ListTwentyRowsThenCountTheRestAndTheCommandLineShowsThem) {
  WorkingDirectory directory;
  std::string csv = "TITLE,VALUE\r\n";
  std::string expected;
  for (int row = 2; row <= 46; ++row) {
    const bool warned = row % 2 == 1;  // rows 3 to 45: 22 rows
    csv += "Title " + std::to_string(row) + (warned ? ",$1\r\n" : ",1\r\n");
    // Rows 3 to 41 are the first 20 warned rows, which are listed; 43 and 45 are the 2 more.
    if (warned && row <= 41) {
      expected += "kornix-utility import: warning: in.csv, row " + std::to_string(row) +
                  ": VALUE is \"$1\", which a total counts as 0; imported as it is\n";
    }
  }
  writeText(directory.path() / "in.csv", csv);
  const CommandResult imported = runUtilityCommand({"import", "in.csv"});
  EXPECT_EQ(imported.status, 0);
  EXPECT_EQ(imported.out, "45 entries imported from in.csv, numbered 1 to 45.\n");
  EXPECT_EQ(imported.err, expected + "kornix-utility import: warning: in.csv, and 2 more rows whose VALUE a total "
                                     "counts otherwise\n");
  const auto before = directoryBytes(directory);
  const CommandResult strict = runUtilityCommand({"import", "--strict", "in.csv"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_TRUE(strict.err.starts_with("kornix-utility import: " + valueFault(3) + "\n")) << strict.err;
  EXPECT_EQ(directoryBytes(directory), before);
}

TEST(ImportWarnings, AreShownByTheMenusImportBelowWhatItDid) {
  WorkingDirectory directory;
  writeText(directory.path() / "in.csv", "TITLE,VALUE\r\nAlien,\"12,50\"\r\nBrazil,12.50\r\n");
  const MenuRun run = runMenu("6in.csv{Enter}");
  // The three blanks after the 48 characters of the message show that nothing follows it on the
  // row.
  EXPECT_EQ(run.row(5).substr(0, 51), "2 entries imported from in.csv, numbered 1 to 2.   ");
  EXPECT_TRUE(run.row(7).starts_with("Warning: in.csv, row 2: VALUE is \"12,50\", which a total counts as 12; "))
      << run.row(7);
  // The warning is wider than the screen row and is broken between words, so its end stands on the
  // next one.
  EXPECT_TRUE(run.row(8).starts_with("as it is")) << run.row(8);
}

TEST_F(ImportRefusal, ListsEveryBadRowUpToTwentyThenCountsTheRest) {
  std::string csv = "TITLE,VALUE\r\n";
  std::string expected;
  for (int row = 2; row <= 46; ++row) {
    const bool bad = row % 2 == 1;  // rows 3 to 45: 22 bad rows
    csv += "Title " + std::to_string(row) + (bad ? ",$1\r\n" : ",1\r\n");
    if (bad && row <= 41) expected += valueFault(row) + "\n";
  }
  EXPECT_EQ(refusal(csv), expected + "in.csv, and 2 more bad rows");
}

TEST_F(ImportRefusal, EndsTheListAtAFaultAfterWhichTheTextIsNoLongerRows) {
  // The quote opened in row 4 takes in the rest of the text, the $1 of the last line with it, so
  // that line gives no fault of its own.
  EXPECT_EQ(refusal("TITLE,VALUE\r\nA,$1\r\nB,1,2\r\n\"C,1\r\nD,$1\r\n"),
            valueFault(2) + "\nin.csv, row 3: 3 fields, but the header has 2\nin.csv, row 4: a quoted field is not closed");
}

}  // namespace
}  // namespace kornix::testing
