/*
 * Compares the printed lines of a listing (criteria header, one-line entry and total) with exact
 * literal text, because one blank too many would shift a column. Each test builds its own input in
 * memory and hands it to one line-building function, so no state is shared and the tests can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "report/criteria_header.h"
#include "report/line_entry_layout.h"
#include "report/listing_lines.h"

namespace kornix::report {
namespace {

using catalog::Field;

// A text counts as active if it is not empty and does not begin with a blank. " IGNORED" is
// therefore inactive, yet the header is still expected to print it.
state::SearchCriteria criteriaOf(std::initializer_list<std::pair<Field, std::string>> texts) {
  state::SearchCriteria criteria;
  for (const auto& [field, text] : texts) criteria[field] = {text, !text.empty() && text.front() != ' '};
  return criteria;
}

TEST(CriteriaHeader, PrintsEveryCriterionOfTheLevelBehindItsCaption) {
  const auto criteria = criteriaOf({{Field::Title, "NIGHT"}, {Field::Stars, " IGNORED"}, {Field::Value, "20"},
                                    {Field::Renamable6, "98"}, {Field::Renamable11, "A-1"}});
  const catalog::LabelTable labels;
  const std::vector<std::string> collector = {
      "LISTING OF VIDEOS THAT MATCH THE FOLLOWING:",
      "",
      "           TITLE: NIGHT",
      "         STAR(s):  IGNORED",
      "        DIRECTOR: ",
      "  CATALOG NUMBER: ",
      "            NOTE: ",
      "           VALUE: 20",
      "", "", "", "",
  };
  EXPECT_EQ(criteriaHeaderLines(criteria, labels, 1, ReportForm::Printer), collector);

  const std::vector<std::string> pageTwo = {
      "      CO-STAR(s): ", "        PRODUCER: ", "           OTHER: ", "            TYPE: ", "            YEAR: 98",
      "          RATING: ", "        REVIEW-1: ", "        REVIEW-2: ", "        REVIEW-3: ",
  };
  const std::vector<std::string> pageThree = {
      "          STUDIO: ", "      SOUNDTRACK: ", "      SCREENPLAY: ", "         COMMENT: ", "            TIME: ",
      "        LOCATION: A-1",
  };
  auto advanced = collector;
  // Index 8 lies just behind the VALUE line, so the four blank closing lines stay last: 12 + 9 =
  // 21 lines at level 3.
  advanced.insert(advanced.begin() + 8, pageTwo.begin(), pageTwo.end());
  EXPECT_EQ(criteriaHeaderLines(criteria, labels, 3, ReportForm::Printer), advanced);
  auto professional = advanced;
  // 17 is 8 plus the nine lines of page two; the six lines added here bring 21 to 27.
  professional.insert(professional.begin() + 17, pageThree.begin(), pageThree.end());
  EXPECT_EQ(criteriaHeaderLines(criteria, labels, 5, ReportForm::Printer), professional);
  EXPECT_EQ(professional.size(), 27u);

  auto file = professional;
  file[1] = " ";
  EXPECT_EQ(criteriaHeaderLines(criteria, labels, 5, ReportForm::File), file);
}

TEST(CriteriaHeader, RenamedLabelsKeepTheirWidthsSoTheTextsStartInColumn19) {
  catalog::LabelTable labels;
  labels.setLabel(1, "MEMO");
  labels.setLabel(4, "GENRE");
  labels.setLabel(11, "SHELF");
  const auto lines = criteriaHeaderLines(criteriaOf({{Field::Renamable1, "X"}}), labels, 5, ReportForm::Printer);
  EXPECT_EQ(lines[6], "            MEMO: X");
  EXPECT_EQ(lines[10], "           GENRE: ");
  // LOCATION is eight characters wide, so SHELF is filled up to eight before the colon: 8 + 8 + 2
  // = 18, and the text would start in column 19.
  EXPECT_EQ(lines[22], "        SHELF   : ");
}

TEST(LineEntryLayout, CutsAndPadsTitleAndStarsSoTheSeparatorStandsInColumns31To33) {
  state::FieldTexts texts;
  texts.set(Field::Title, std::string(35, 'T') + std::string(5, ' '));
  texts.set(Field::Stars, "SHORT" + std::string(35, ' '));
  texts.set(Field::CatalogNo, "VT-0042       ");
  const catalog::LabelTable labels;
  const std::string line = lineEntryLine({texts, labels, 1, 1});
  // The 40-character TITLE and STARS are each brought to 30, the catalogue number keeps its 14: 30
  // + 3 + 30 + 2 + 14 = 79.
  EXPECT_EQ(line, std::string(30, 'T') + " - SHORT" + std::string(25, ' ') + "  VT-0042       ");
  EXPECT_EQ(line.size(), 79u);
}

TEST(TotalLine, RightAlignsTheTotalInElevenCharacters) {
  EXPECT_EQ(totalLine(12.5), "TOTAL VALUE: $      12.50");
  EXPECT_EQ(totalLine(0), "TOTAL VALUE: $       0.00");
  EXPECT_EQ(totalLine(123456.5), "TOTAL VALUE: $ 123,456.50");
  // 1,234,567.89 needs twelve characters, one more than the mask holds, so a % precedes the full
  // number and no digit is lost.
  EXPECT_EQ(totalLine(1234567.891), "TOTAL VALUE: $%1,234,567.89") << "too wide for the mask, as BASIC prints it";
}

}  // namespace
}  // namespace kornix::report
