/*
 * Renames ten of the eleven labels, six by commands and four through the utility's menu, and
 * checks that the catalogue program shows and prints them. The set-up stores one entry and does
 * the renaming before each test. The tests then drive the catalogue program by keys and compare
 * the form pages or the printed lines with the expected text. Label 9 is left alone to show that a
 * default stays between renamed neighbours.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/level.h"
#include "search/search_scenario.h"
#include "support/scenario.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

using catalog::Field;

// The text must not be longer than the width: the unsigned difference would wrap round and the
// string constructor would throw. Lengths are counted in bytes.
std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

// Labels renamed by kornix-utility, some as commands and some through its menu, stand on the catalogue program's
// form from then on, each at its width, and in what it prints; the labels left alone keep their defaults.
class RenamedLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    storeEntries(catalog::ProfessionalLevel,
                 {{{{Field::Title, "THE TITLE"},   {Field::Stars, "STAR ONE"},    {Field::Director, "DIR"},
                    {Field::CatalogNo, "CAT-1"},   {Field::Renamable1, "A NOTE"}, {Field::Value, "12.50"},
                    {Field::Renamable2, "CO"},     {Field::Renamable3, "PROD"},   {Field::Renamable4, "OTH"},
                    {Field::Renamable5, "DRAMA"},  {Field::Renamable6, "1959"},   {Field::Renamable7, "*****"},
                    {Field::Renamable8, "R1"},     {Field::Renamable9, "R2"},     {Field::Renamable10, "R3"},
                    {Field::Studio, "MGM"},        {Field::Soundtrack, "ST"},     {Field::Screenplay, "SP"},
                    {Field::Comment, "COM"},       {Field::Time, "136 MIN"},      {Field::Renamable11, "SH1"}}}});
    for (const auto& [number, name] : std::vector<std::pair<std::string, std::string>>{
             {"1", "MEMO"}, {"2", "GUEST STAR"}, {"3", "MAKER"}, {"4", "MEDIA"}, {"5", "KIND"}, {"11", "SHELF"}}) {
      const CommandResult renamed = runUtilityCommand({"labels", number, name});
      ASSERT_EQ(renamed.status, 0) << renamed.err;
    }
    // The prompt takes one label after another: 6, 7, 8 and 10 get their names in turn, and an
    // Enter without a number leaves it.
    const MenuRun menu = runMenu("36{Enter}DATE{Enter}7{Enter}STARS{Enter}8{Enter}CRITIC-A{Enter}10{Enter}CRITIC-C{Enter}{Enter}");
    // Being back in the menu shows that the keys were taken as meant; a key read at the wrong
    // prompt would leave another screen.
    ASSERT_EQ(menu.text(5, 28, 25), " <1> Rebuild The Indexes ") << "back in the menu";
  }

  WorkingDirectory directory;
};

// A field line of the form showing a loaded entry: the label, the markers and the value filling its width.
std::string fieldLine(const std::string& label, const std::string& value, std::size_t width) {
  return label + "◄" + padded(value, width) + "►";
}

TEST_F(RenamedLabels, StandOnTheFormPages) {
  EXPECT_EQ(runKornix("21{Enter}").waitingPicture(12, 12), fieldLine("MEMO ", "A NOTE", 25) + "\n");
  EXPECT_EQ(runKornix("21{Enter}{PgDn}").waitingPicture(8, 24),
            fieldLine("GUEST STAR ", "CO", 40) + "\n\n" +
            fieldLine("MAKER    ", "PROD", 40) + "\n\n" +
            fieldLine("MEDIA ", "OTH", 40) + "\n\n" +
            fieldLine("KIND ", "DRAMA", 10) + "\n\n" +
            fieldLine("DATE ", "1959", 8) + "\n" +
            "                                                  PgUp - PREVIOUS PAGE\n" +
            fieldLine("STARS  ", "*****", 20) + "                     PgDn - NEXT PAGE\n\n" +
            fieldLine("CRITIC-A ", "R1", 60) + "\n\n" +
            fieldLine("REVIEW-2 ", "R2", 60) + "\n\n" +
            fieldLine("CRITIC-C ", "R3", 60) + "\n");
  // SHELF is filled to the eight characters of label 11, and one more blank parts it from the
  // marker.
  EXPECT_EQ(runKornix("21{Enter}{PgDn}{PgDn}").waitingPicture(20, 20), fieldLine("SHELF    ", "SH1", 4) + "\n");
}

TEST_F(RenamedLabels, StandInAPrintedEntry) {
  runKornix("21{Enter}{F3}", withPrinterFile());
  const std::vector<std::string> printed = crLfLines(fileText("PRN.TXT"));
  // The size is asserted, not just expected, because the lines below are reached by index.
  ASSERT_EQ(printed.size(), 19u) << "an entry of level PROFESSIONAL";
  EXPECT_EQ(printed[3], "       MEMO: " + padded("A NOTE", 25));
  // Three labels share this line. The blank in "STARS :" belongs to the label, which is six
  // characters wide; DATE fills its four.
  EXPECT_EQ(printed[5], "       KIND: " + padded("DRAMA", 10) + "         DATE: " + padded("1959", 8) +
                            "    STARS : " + padded("*****", 20));
  EXPECT_EQ(printed[6], " GUEST STAR: " + padded("CO", 40));
  EXPECT_EQ(printed[7], "   MAKER   : " + padded("PROD", 40));
  EXPECT_EQ(printed[8], "      MEDIA: " + padded("OTH", 40));
  EXPECT_EQ(printed[9], "   CRITIC-A: " + padded("R1", 60));
  // The label that was not renamed, printed with its default.
  EXPECT_EQ(printed[10], "   REVIEW-2: " + padded("R2", 60));
  EXPECT_EQ(printed[11], "   CRITIC-C: " + padded("R3", 60));
  // The value is filled to its width of four, hence the blank at the end of the line.
  EXPECT_EQ(printed[15], "   SHELF   : SH1 ");
}

}  // namespace
}  // namespace kornix::testing
