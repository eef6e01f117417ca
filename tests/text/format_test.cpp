/*
 * Checks number and text output through masks, plain number output, and reading numbers from text,
 * all with the habits of BASIC. A mask is literal text around one field, and the value is fitted
 * to that field's width. Plain output needs no mask and picks between ordinary and exponent
 * notation itself. Reading takes what it can from the start of the text and reports no error.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>


namespace kornix::text {
namespace {

struct NumberMaskCase {
  std::string mask;
  double value;
  std::string printed;
};

TEST(OutputMask, NumberFieldsPrintAsBasicDoes) {
  // The field #########, has ten places: 1,234 fills five and five blanks go in front. In $$###.##
  // both dollar signs count toward the width of eight, so -$5.00 gets two blanks.
  const NumberMaskCase cases[] = {
      // A comma among or closing the digit places asks for separators and is a place itself.
      {" ENTRY: #########,", 1234, " ENTRY:      1,234"},
      {"LISTING:#########,", 1234567, "LISTING: 1,234,567"},
      {"#########, ", 12, "        12 "},
      {"TOTAL VALUE: $#######,.##", 12.5, "TOTAL VALUE: $      12.50"},
      {"###", 5, "  5"},
      {"###", 0, "  0"},
      {"###", -12, "-12"},
      {"###", 2.5, "  3"},  // halves round away from zero
      {"###", -2.5, " -3"},
      {"##.##", 0.5, " 0.50"},
      {".##", 0.5, ".50"},
      {"#.##", -0.5, "-.50"},  // the minus takes the place of the leading zero
      {"##.##", 2.675, " 2.68"},  // rounded on the decimal digits, not the binary fraction
      {"##.#", -0.04, " 0.0"},  // rounded to zero loses its sign
      {"#,###", 999, "  999"},
      {"#,###,###.##", 1234567.891, "1,234,567.89"},
      {"Total: ####.## ok", 3.14159, "Total:    3.14 ok"},
      {"$#,###.##", 1234.5, "$1,234.50"},  // a single dollar sign is literal
      {"$$#,###.##", 1234.5, " $1,234.50"},  // two float the dollar sign up to the digits
      {"$$###.##", -5, "  -$5.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.mask, c.value), c.printed) << c.mask << " " << c.value;
}

// Width is judged after rounding and after separators are added. No digit is dropped, so the line
// outgrows its mask: [##] has four characters and [%100] six.
TEST(OutputMask, NumbersTooWideForTheFieldArePrintedWholeBehindAPercentSign) {
  const NumberMaskCase cases[] = {
      {"###", 1234, "%1234"},
      {"##", -12, "%-12"},
      {"##.##", 99.999, "%100.00"},  // rounding makes it too wide
      {"#,###", 1234567, "%1,234,567"},
      {"[##]", 100, "[%100]"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.mask, c.value), c.printed) << c.mask << " " << c.value;
}

TEST(OutputMask, TextFieldsAreCutOrPaddedToTheirWidthBackslashesIncluded) {
  struct Case {
    std::string mask;
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {" <5> File Name [ \\        \\ ] ", "VIDEOS", " <5> File Name [ VIDEOS     ] "},
      {" <6> Level [ \\          \\ ] ", "PROFESSIONAL", " <6> Level [ PROFESSIONAL ] "},
      {"[\\  \\]", "ABCDEFG", "[ABCD]"},
      {"[\\\\]", "XYZ", "[XY]"},
      {"[\\  \\]", "", "[    ]"},
      {"a\\b \\  \\", "OK", "a\\b OK  "},  // a backslash not closing blanks is literal
  };
  for (const auto& c : cases) EXPECT_EQ(formatText(c.mask, c.text), c.printed) << c.mask;
}

TEST(OutputMask, AMaskWithoutItsFieldIsAFaultOfTheCaller) {
  // The full stop in this mask is not a field, as no # stands beside it.
  EXPECT_THROW(formatNumber("no digits here.", 1), std::invalid_argument);
  EXPECT_THROW(formatText("\\ no field", "x"), std::invalid_argument);
}

TEST(PlainNumber, ShowsASignPlaceTheDigitsAndABlank) {
  struct Case {
    double value;
    std::string printed;
  };
  // Seven significant digits are shown: 9999999 is written out, while 16777215 has eight and
  // becomes 1.677722E+07. On the small side 1e-7 still fits seven places after the point and 1e-8
  // does not. Negative zero prints without a minus.
  const Case cases[] = {
      {5, " 5 "},
      {-2.5, "-2.5 "},
      {0.5, " .5 "},
      {0, " 0 "},
      {-0.0, " 0 "},
      {100, " 100 "},
      {0.1f, " .1 "},  // a single-precision value shows its 7 digits, not the double's
      {9999999, " 9999999 "},
      {1234567.8, " 1234568 "},
      {1e7, " 1E+07 "},
      {16777215, " 1.677722E+07 "},
      {-123456789, "-1.234568E+08 "},
      {0.000123, " .000123 "},
      {1e-7, " .0000001 "},
      {1e-8, " 1E-08 "},
      {1.5e-10, " 1.5E-10 "},
      {1.7e38, " 1.7E+38 "},
  };
  for (const auto& c : cases) EXPECT_EQ(plainNumber(c.value), c.printed) << c.value;
}

TEST(PlainNumber, NumberTextHasNoBlanksAround) {
  EXPECT_EQ(numberText(5), "5");
  EXPECT_EQ(numberText(-2.5), "-2.5");
  EXPECT_EQ(numberText(0.25), ".25");
  EXPECT_EQ(numberText(1e7), "1E+07");
}

TEST(ReadNumber, ReadsTheNumberAtTheStartOfTheText) {
  struct Case {
    std::string text;
    double value;
  };
  // Reading ends at the first character that cannot continue the number, such as a comma or a
  // second point. An exponent mark without digits is ignored, so 1E+ reads 1, and d marks an
  // exponent as E does.
  const Case cases[] = {
      {"12", 12},     {"  12abc", 12},   {"-3.5", -3.5}, {"+7", 7},       {".5", 0.5},   {"5.", 5},
      {"0012", 12},   {"1E3", 1000},     {"1d2", 100},   {"2.5e-1", 0.25}, {"1E", 1},     {"1E+", 1},
      {"1.5.3", 1.5}, {"1,234", 1},      {"1 2", 1},     {"1e-400", 0},   {"0.000", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << c.text;
}

TEST(ReadNumber, TextNotBeginningWithANumberReadsZero) {
  // A sign must be followed directly by the number, and a control character in front is not
  // skipped as a blank is.
  for (const std::string text : {"", "   ", "abc", "-", ".", "$5", "- 5", "E5", "\x01" "5"}) {
    EXPECT_EQ(readNumber(text), 0.0) << text;
  }
}

TEST(ReadNumber, ANumberBeyondTheRangeReadsAsTheLargest) {
  EXPECT_EQ(readNumber("1e400"), std::numeric_limits<double>::max());
  // This exponent does not fit in 32 bits, so collecting its digits must not wrap around.
  EXPECT_EQ(readNumber("-9e99999999999"), -std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace kornix::text
