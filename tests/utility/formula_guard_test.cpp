// Cells a spreadsheet would take for a formula: guarded on export, given back exactly on import.
#include "utility/csv/formula_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/level.h"
#include "utility/export/catalog_export.h"
#include "utility/import/catalog_import.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// The name ends up in the name of the test, so it must be unique in the list and hold nothing but
// letters, digits or underscores.
struct GuardCase {
  const char* name;
  std::string cell;
  std::string exported;
};

class FormulaGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(FormulaGuard, WritesTheCellAsExportedAndTakesItBackExactly) {
  EXPECT_EQ(utility::guardedCell(GetParam().cell), GetParam().exported);
  EXPECT_EQ(utility::unguardedCell(GetParam().exported), GetParam().cell);
}

// A cell opening with =, +, -, @, a tab or a carriage return gets a quote, unless it is a sign
// with digits and at most one point. So "-5-3", "-5 " and "+1E3" are guarded for what follows the
// number, and "-." for having no digit, while "-.5" goes out bare.
INSTANTIATE_TEST_SUITE_P(
    Cells, FormulaGuard,
    ::testing::Values(
        GuardCase{"Formula", "=1+1", "'=1+1"}, GuardCase{"Plus", "+A1", "'+A1"}, GuardCase{"Minus", "-A1", "'-A1"},
        GuardCase{"At", "@SUM(A1)", "'@SUM(A1)"}, GuardCase{"Tab", "\tx", "'\tx"},
        GuardCase{"CarriageReturn", "\r\nx", "'\r\nx"}, GuardCase{"SignAlone", "-", "'-"},
        GuardCase{"SignsAndPoint", "-.", "'-."}, GuardCase{"NumberAndMore", "-5-3", "'-5-3"},
        GuardCase{"NumberAndBlank", "-5 ", "'-5 "}, GuardCase{"Exponent", "+1E3", "'+1E3"},
        // A plain number is read as the number it is.
        GuardCase{"NegativeNumber", "-5", "-5"}, GuardCase{"SignedDecimals", "+19.95", "+19.95"},
        GuardCase{"NoWholePart", "-.5", "-.5"}, GuardCase{"NoDecimals", "-5.", "-5."},
        // Nothing a spreadsheet runs.
        GuardCase{"Empty", "", ""}, GuardCase{"Text", "Alien", "Alien"}, GuardCase{"BlankFirst", " =x", " =x"},
        GuardCase{"SignInside", "Jean-Pierre", "Jean-Pierre"}, GuardCase{"LineFeedFirst", "\nx", "\nx"},
        GuardCase{"QuoteBeforeText", "'tis", "'tis"}, GuardCase{"QuoteBeforeANumber", "'-5", "'-5"},
        GuardCase{"QuotesAlone", "''", "''"},
        // A quote before a formula is the cell's own: one more keeps it.
        GuardCase{"QuoteBeforeAFormula", "'=x", "''=x"}, GuardCase{"QuotesBeforeAFormula", "''@x", "'''@x"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// What an import file written by hand or by a spreadsheet gives: only the guard of a formula goes.
TEST(FormulaGuardOnImport, TakesAwayOneQuoteBeforeAFormulaOnly) {
  // "''=x" loses one quote and gives "'=x", the cell it was exported from. "'-5" keeps its quote,
  // because -5 is a plain number that export never guards.
  for (const auto& [text, cell] : std::vector<std::pair<std::string, std::string>>{
           {"'=x", "=x"}, {"''=x", "'=x"}, {"'x", "'x"}, {"'-5", "'-5"}, {"'", "'"}, {"'+", "+"}}) {
    EXPECT_EQ(utility::unguardedCell(text), cell) << text;
  }
}

TEST(FormulaGuardOnExport, GuardsFieldsAndLabelsAndTheImportGivesTheSameRecords) {
  TemporaryDirectory source;
  // Built from the directory's path, not as a bare name, because the import below reads it while
  // another directory is current.
  const std::string csv = (source.path() / "out.csv").string();
  std::string text;
  {
    CurrentDirectory in(source.path());
    // The fields mix guarded cells with two left alone: the value "-5" and the director "'-5" are
    // numbers, so no quote is added.
    StoredEntry formulae = entry("=HYPERLINK(\"x\")", "+Weaver", "@Scott");
    formulae.fields[catalog::Field::Value] = "-5";
    formulae.fields[catalog::Field::CatalogNo] = "'=quoted";
    formulae.fields[catalog::Field::Renamable1] = "\r\nnote";
    storeEntries(catalog::CollectorLevel, {formulae, entry("-", "-.5", "'-5")});
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    control.setLabel(1, "=NB");
    utility::exportCatalogToFile({}, csv);
    // Binary, so that the line ends are compared as the bytes written.
    std::ifstream file(csv, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The guard comes before the CSV quoting: its quote stands inside the double quotes of the
  // fields that need them.
  EXPECT_EQ(text,
            "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,'=NB,VALUE\r\n"
            "1,2,\"'=HYPERLINK(\"\"x\"\")\",'+Weaver,'@Scott,''=quoted,\"'\r\nnote\",-5\r\n"
            "2,2,'-,-.5,'-5,,,\r\n");
  TemporaryDirectory target;
  {
    CurrentDirectory in(target.path());
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    // The same label as in the source, so that the heading '=NB names a column of this catalogue
    // once its guard is gone.
    control.setLabel(1, "=NB");
    ASSERT_EQ(utility::importCatalog({}, csv).entries, 2u);
  }
  EXPECT_EQ(target.read("VIDEOS.DAT"), source.read("VIDEOS.DAT"));
}

}  // namespace
}  // namespace kornix::testing
