/*
 * Compares the lines that fullEntryLines makes of one catalogue entry with expected text spelled
 * out here, in the printer and the file form. textsOf prepares the field texts, three methods hold
 * the expected blocks, and joined strings blocks together and closes them with a rule. Level 1
 * shows the first block, levels 3 and 4 the first two, level 5 all three. The file form tests
 * start from the same blocks and replace just the lines that differ.
 */
#include "report/full_entry_layout.h"

#include <gtest/gtest.h>

namespace kornix::report {
namespace {

using catalog::Field;

// Every field at its full width, as a load leaves it.
state::FieldTexts textsOf(std::initializer_list<std::pair<Field, std::string>> fields) {
  // Fields not named by the caller must still be blanks of full width, so all are filled first and
  // the named ones are then written over them.
  state::FieldTexts texts;
  for (int f = 0; f < catalog::FieldCount; ++f) {
    // Counting through the fields this way relies on their values running from 0 to FieldCount - 1
    // without gaps.
    const auto field = static_cast<Field>(f);
    texts.set(field, std::string(catalog::fieldLocation(field).width, ' '));
  }
  for (const auto& [field, text] : fields) {
    std::string padded = text;
    // Resizing works both ways: short text gains blanks, and text longer than its field loses its
    // tail.
    padded.resize(catalog::fieldLocation(field).width, ' ');
    texts.set(field, padded);
  }
  return texts;
}

std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

class FullEntryLayout : public ::testing::Test {
 protected:
  // The texts all differ, so a field printed in the wrong place shows up. The numbers of the
  // renamable fields do not follow the printed order: 1 is the note in the first block, 5 to 7
  // open the second block ahead of 2 to 4, and 11 is the location in the third.
  const state::FieldTexts texts = textsOf({
      {Field::Title, "THE THIRD MAN"},
      {Field::Stars, "JOSEPH COTTEN, ORSON WELLES"},
      {Field::Director, "CAROL REED"},
      {Field::CatalogNo, "VT-0042"},
      {Field::Renamable1, "ZITHER SCORE"},
      {Field::Value, "19.95"},
      {Field::Renamable2, "ALIDA VALLI"},
      {Field::Renamable3, "ALEXANDER KORDA"},
      {Field::Renamable4, "LONDON FILMS"},
      {Field::Renamable5, "NOIR"},
      {Field::Renamable6, "1949"},
      {Field::Renamable7, "*****"},
      {Field::Renamable8, "A CLASSIC"},
      {Field::Renamable9, "VIENNA AT NIGHT"},
      {Field::Renamable10, "THE SEWERS"},
      {Field::Studio, "BRITISH LION"},
      {Field::Soundtrack, "ANTON KARAS"},
      {Field::Screenplay, "GRAHAM GREENE"},
      {Field::Comment, "RESTORED"},
      {Field::Time, "104 MIN"},
      {Field::Renamable11, "A-12"},
  });
  const catalog::LabelTable labels;

  // Five lines, the empty one included. Entry number 12 is written into the last, so callers must
  // pass 12 as the entry number. Labels end in a colon and a blank at column 13, where the field
  // text begins.
  std::vector<std::string> pageOne() const {
    return {
        pad("THE THIRD MAN", 38) + " - " + pad("JOSEPH COTTEN, ORSON WELLES", 38),
        "",
        "   DIRECTOR: " + pad("CAROL REED", 40),
        "       NOTE: " + pad("ZITHER SCORE", 25),
        "  CATALOG #: " + pad("VT-0042", 14) + "  ENTRY #:  12           VALUE: $19.95   ",
    };
  }
  std::vector<std::string> pageTwo() const {
    return {
        "       TYPE: NOIR               YEAR: 1949        RATING: *****               ",
        " CO-STAR(s): " + pad("ALIDA VALLI", 40),
        "   PRODUCER: " + pad("ALEXANDER KORDA", 40),
        "      OTHER: " + pad("LONDON FILMS", 40),
        "   REVIEW-1: " + pad("A CLASSIC", 60),
        "   REVIEW-2: " + pad("VIENNA AT NIGHT", 60),
        "   REVIEW-3: " + pad("THE SEWERS", 60),
    };
  }
  std::vector<std::string> pageThree() const {
    return {
        "     STUDIO: " + pad("BRITISH LION", 35),
        " SOUNDTRACK: " + pad("ANTON KARAS", 35),
        " SCREENPLAY: " + pad("GRAHAM GREENE", 30),
        "   LOCATION: A-12",
        "    COMMENT: " + pad("RESTORED", 16),
        "       TIME: " + pad("104 MIN", 14),
    };
  }
};

// The rule comes once, after the last part, with nothing between parts. Two blocks therefore give
// 5 + 7 + 1 = 13 lines and three give 5 + 7 + 6 + 1 = 19.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  lines.push_back(std::string(79, '-'));
  return lines;
}

TEST_F(FullEntryLayout, PrintsTheFieldsOfEachLevelLineByLine) {
  EXPECT_EQ(fullEntryLines({texts, labels, 1, 12}, ReportForm::Printer), joined({pageOne()}));
  EXPECT_EQ(fullEntryLines({texts, labels, 3, 12}, ReportForm::Printer), joined({pageOne(), pageTwo()}));
  EXPECT_EQ(fullEntryLines({texts, labels, 5, 12}, ReportForm::Printer), joined({pageOne(), pageTwo(), pageThree()}));
  EXPECT_EQ(fullEntryLines({texts, labels, 4, 12}, ReportForm::Printer).size(), 13u) << "level 4 has two pages";
}

TEST_F(FullEntryLayout, LeavesOutAValueThatIsNotAboveNothingAndCutsLongTitles) {
  // Empty text, two spellings of zero, text that is no number and a negative amount all count as
  // no value: the line stops after the entry number and one blank.
  for (const char* value : {"", "0", "0.00", "ABC", "-5"}) {
    const auto other = textsOf({{Field::Title, std::string(40, 'T')}, {Field::Value, value}});
    const auto lines = fullEntryLines({other, labels, 1, 3}, ReportForm::Printer);
    EXPECT_EQ(lines[4], "  CATALOG #: " + std::string(14, ' ') + "  ENTRY #:  3 ") << value;
    // Of 40 letters 38 remain, and the empty stars field still takes its 38 columns.
    EXPECT_EQ(lines[0], std::string(38, 'T') + " - " + std::string(38, ' '));
  }
}

TEST_F(FullEntryLayout, PrintsRenamedLabelsAtTheirFieldsWidths) {
  catalog::LabelTable renamed;
  renamed.setLabel(1, "MEMO");
  renamed.setLabel(4, "GENRE");
  renamed.setLabel(11, "SHELF");
  const auto lines = fullEntryLines({texts, renamed, 5, 1}, ReportForm::Printer);
  // Indexes count through the joined blocks: 3 is the note, 8 is the fourth line of the second
  // block (5 + 3), and 15 the fourth line of the third (5 + 7 + 3).
  EXPECT_EQ(lines[3].substr(0, 13), "       MEMO: ");
  EXPECT_EQ(lines[8].substr(0, 13), "      GENRE: ");
  // Unlike the two labels above, which are moved right against the colon, this one starts at the
  // left and is filled to eight columns, the length of LOCATION.
  EXPECT_EQ(lines[15], "   SHELF   : A-12");
}


TEST_F(FullEntryLayout, FileFormDiffersInTheDirectorTypeAndCatalogueLines) {
  std::vector<std::string> expected = pageOne();
  // The director line grows by 16 blanks, from 53 to 69 columns.
  expected[2] += std::string(16, ' ');
  expected[4] = "  CATALOG #: " + pad("VT-0042", 14) + "    ENTRY NUMBER:  12     VALUE: $19.95   ";
  std::vector<std::string> two = pageTwo();
  // The words are those of the printer form; only the gaps around the year change.
  two[0] = "       TYPE: NOIR             YEAR: 1949          RATING: *****               ";
  EXPECT_EQ(fullEntryLines({texts, labels, 1, 12}, ReportForm::File), joined({expected}));
  EXPECT_EQ(fullEntryLines({texts, labels, 3, 12}, ReportForm::File), joined({expected, two}));
  EXPECT_EQ(fullEntryLines({texts, labels, 5, 12}, ReportForm::File), joined({expected, two, pageThree()}));
}

TEST_F(FullEntryLayout, FileFormShowsAnEmptyValueAsBlanks) {
  const auto other = textsOf({});
  // The printer form drops the whole value part here, while the file form keeps the label and the
  // dollar sign and leaves eight blanks for the amount.
  EXPECT_EQ(fullEntryLines({other, labels, 1, 3}, ReportForm::File)[4],
            "  CATALOG #: " + std::string(14, ' ') + "    ENTRY NUMBER:  3     VALUE: $" + std::string(8, ' '));
}

}  // namespace
}  // namespace kornix::report
