/*
 * Checks the conversions between code page 437 and Unicode, for single characters and for whole
 * UTF-8 strings. Toward Unicode the low codes become pictures, while control characters coming
 * from Unicode keep their number. Text that has no place on the page turns into question marks in
 * the lenient conversion and stops the strict one.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

namespace kornix::text {
namespace {

TEST(Cp437, GlyphsOfTheCharactersTheProgramDraws) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},         {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {16, U'\u25BA'},
      {17, U'\u25C4'},   {27, U'\u2190'},  {32, U' '},       {65, U'A'},       {126, U'~'},
      {127, U'\u2302'},  {130, U'\u00E9'}, {176, U'\u2591'}, {177, U'\u2592'}, {178, U'\u2593'},
      {196, U'\u2500'},  {219, U'\u2588'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, EveryByteButZeroSurvivesTheTripThroughUtf8) {
  std::string all;
  for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
  // Codes 0 and 32 both give U+0020, and the way back can choose only one byte, 32.
  std::string expected = all;
  expected[0] = ' ';  // 0 is drawn as a blank
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)), expected);
}

TEST(Cp437, UnicodeCharactersFindTheirByte) {
  EXPECT_EQ(unicodeToCp437(U'\u25BA'), 16);
  EXPECT_EQ(unicodeToCp437(U'\u2302'), 127);
  EXPECT_EQ(unicodeToCp437(U'\u00E9'), 130);
  EXPECT_EQ(unicodeToCp437(U'\u2593'), 178);
  EXPECT_EQ(unicodeToCp437(U'\u00A0'), 255);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not on the page
  EXPECT_EQ(unicodeToCp437(U'\U0001F600'), std::nullopt);
}

TEST(Cp437, AsciiMapsToItselfControlCharactersIncluded) {
  // Byte 13 is thus reached from two characters, U+000D here and the note U+266A that it is drawn
  // as.
  for (char32_t c = 0; c < 128; ++c) EXPECT_EQ(unicodeToCp437(c), c);
  EXPECT_EQ(utf8ToCp437(std::string("a\rb\x1b", 4)), std::string("a\rb\x1b", 4));
}

TEST(Cp437, Utf8WithoutACodePageCharacterOrMalformedBecomesQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  // A valid character missing from the page costs one mark, so E2 82 AC gives a single one, but
  // malformed input costs one for each byte: ED A0 80 gives three. The literals are split before 5
  // and A because a hex escape would swallow them as further digits.
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\x82"},
      {"\xE2\x82\xAC" "5", "?5"},   // euro sign
      {"\xC3", "?"},                // cut short
      {"\xC0\xA9", "??"},           // overlong
      {"\xED\xA0\x80", "???"},      // surrogate
      {"\xFF" "A", "?A"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, StrictConversionStopsAtTheFirstRefusedCharacter) {
  struct Case {
    std::string utf8;
    bool complete;
    std::size_t stoppedAt;
    // Holds no value for malformed bytes, which form no character that could be reported.
    std::optional<char32_t> refused;
    std::string converted;
  };
  const Case cases[] = {
      {"caf\xC3\xA9 \xE2\x96\x93", true, 0, std::nullopt, "caf\x82 \xB2"},
      {"ab\xE2\x82\xAC" "5\xE2\x82\xAC", false, 2, U'\u20AC', "ab"},  // euro sign
      {"x\xC3", false, 1, std::nullopt, "x"},                             // cut short
      {"", true, 0, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const StrictCp437 result = utf8ToCp437Strictly(c.utf8);
    EXPECT_EQ(result.complete, c.complete) << c.utf8;
    // The part converted before the stop is still handed back.
    EXPECT_EQ(result.text, c.converted) << c.utf8;
    // On success the position and the refused character are not compared; the table's values for
    // them are fillers.
    if (!c.complete) {
      EXPECT_EQ(result.stoppedAt, c.stoppedAt) << c.utf8;
      EXPECT_EQ(result.refused, c.refused) << c.utf8;
    }
  }
}

}  // namespace
}  // namespace kornix::text
