/*
 * Checks how curses input becomes PC keys and how PC colours become monochrome looks, from tables
 * and without opening a terminal. Input comes as the pair a wide curses read gives: a status (OK
 * for a character, KEY_CODE_YES for a key code, ERR for nothing) and a value whose meaning depends
 * on it. The decoder, the test for a missing code page character and the Alt lookup all take such
 * pairs. The last test covers the message for a window that is too small.
 */
#include "console/curses_terminal.h"

#include <gtest/gtest.h>

// Both settings have to stand before curses.h, which reads them: the first turns on the
// wide-character interface, the second keeps its macros from rewriting names in later code.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <string>
#include <vector>

namespace kornix::console {
namespace {

struct InputCase {
  const char* name;
  int status;
  std::wint_t value;
  std::optional<KeyStroke> key;
};

class CursesInput : public testing::TestWithParam<InputCase> {};

TEST_P(CursesInput, ArrivesAsThePcKey) {
  EXPECT_EQ(decodeCursesInput(GetParam().status, GetParam().value), GetParam().key);
}

constexpr KeyStroke chr(std::uint8_t code) { return KeyStroke::character(code); }
constexpr KeyStroke ext(std::uint8_t scanCode) { return KeyStroke::extended(scanCode); }

// Several inputs share one key: KEY_BACKSPACE, 127 and 8 all give 8, and KEY_ENTER, 13 and 10 all
// give 13, so a line feed does not arrive as character 10. é is U+00E9 but arrives as its code
// page 437 code, 130.
INSTANTIATE_TEST_SUITE_P(
    Keys, CursesInput,
    testing::Values(InputCase{"Up", KEY_CODE_YES, KEY_UP, ext(scan::Up)},
                    InputCase{"PgDn", KEY_CODE_YES, KEY_NPAGE, ext(scan::PgDn)},
                    InputCase{"Ins", KEY_CODE_YES, KEY_IC, ext(scan::Ins)},
                    InputCase{"Del", KEY_CODE_YES, KEY_DC, ext(scan::Del)},
                    InputCase{"F1", KEY_CODE_YES, static_cast<std::wint_t>(KEY_F(1)), ext(59)},
                    InputCase{"F10", KEY_CODE_YES, static_cast<std::wint_t>(KEY_F(10)), ext(68)},
                    InputCase{"F11HasNoPcKey", KEY_CODE_YES, static_cast<std::wint_t>(KEY_F(11)), std::nullopt},
                    InputCase{"BackspaceKey", KEY_CODE_YES, KEY_BACKSPACE, chr(8)},
                    InputCase{"DeleteCharacterIsBackspace", OK, 127, chr(8)},
                    InputCase{"ControlHIsBackspace", OK, 8, chr(8)},
                    InputCase{"KeypadEnter", KEY_CODE_YES, KEY_ENTER, chr(13)},
                    InputCase{"CarriageReturnIsEnter", OK, '\r', chr(13)},
                    InputCase{"LineFeedIsEnter", OK, '\n', chr(13)},
                    InputCase{"Escape", OK, 27, chr(27)},
                    InputCase{"ControlCIsACharacter", OK, 3, chr(3)},
                    InputCase{"AccentedLetterInCodePage", OK, L'é', chr(130)},
                    InputCase{"CharacterTheCodePageLacksIsDropped", OK, L'€', std::nullopt},
                    InputCase{"NothingTyped", ERR, 0, std::nullopt}),
    [](const testing::TestParamInfo<InputCase>& testCase) { return std::string(testCase.param.name); });

TEST(CharacterTheCodePageLacks, IsTheOnlyInputThatRingsTheBell) {
  EXPECT_TRUE(lacksCp437Code(OK, L'Ł'));  // Ł
  EXPECT_TRUE(lacksCp437Code(OK, L'東'));
  // Ã is below 256 in Unicode, so a small value alone does not mean that the code page has it.
  EXPECT_TRUE(lacksCp437Code(OK, L'Ã'));
  EXPECT_FALSE(lacksCp437Code(OK, L'é'));
  EXPECT_FALSE(lacksCp437Code(OK, L'A'));
  EXPECT_FALSE(lacksCp437Code(OK, 27));
  EXPECT_FALSE(lacksCp437Code(OK, 0x7F));
  EXPECT_FALSE(lacksCp437Code(OK, 0));
  // F11 and an empty read give no key either, yet they must not count as a missing character.
  EXPECT_FALSE(lacksCp437Code(KEY_CODE_YES, static_cast<std::wint_t>(KEY_F(11))));
  EXPECT_FALSE(lacksCp437Code(ERR, 0));
}

TEST(AltWithAKey, DigitsStandForTheFunctionKeysAndNothingElseDoes) {
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(altFunctionKey(OK, static_cast<std::wint_t>('0' + n)), ext(scan::functionKey(n))) << n;
  }
  EXPECT_EQ(altFunctionKey(OK, '0'), ext(scan::F10));
  EXPECT_EQ(altFunctionKey(OK, 'x'), std::nullopt);
  EXPECT_EQ(altFunctionKey(OK, 27), std::nullopt);
  // The status decides before the value: '1' counts only when a character really arrived.
  EXPECT_EQ(altFunctionKey(ERR, '1'), std::nullopt);
  EXPECT_EQ(altFunctionKey(KEY_CODE_YES, static_cast<std::wint_t>(KEY_F(1))), std::nullopt);
}

struct LookCase {
  const char* name;
  std::uint8_t attribute;
  // In order: reverse, bold, blink. 0x1E is foreground 14 on background 1, and its intensity bit 3
  // gives bold; 0x84 has bit 7 set and gives blink.
  MonochromeLook look;
};

class WithoutColours : public testing::TestWithParam<LookCase> {};

TEST_P(WithoutColours, ACellLooksLikeItsColours) { EXPECT_EQ(monochromeLook(GetParam().attribute), GetParam().look); }

// Attributes: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
INSTANTIATE_TEST_SUITE_P(
    Colours, WithoutColours,
    testing::Values(LookCase{"GreyOnBlack", 0x07, {false, false, false}},
                    LookCase{"BlackOnGreyIsTheHighlight", 0x70, {true, false, false}},
                    LookCase{"BrightWhiteOnBlueIsPlain", 0x1F, {false, true, false}},
                    LookCase{"BlueOnGreyIsTheHighlightOfWhiteOnBlue", 0x71, {true, false, false}},
                    LookCase{"YellowOnBlueIsPlainAndBold", 0x1E, {false, true, false}},
                    LookCase{"BlackOnCyanIsReverse", 0x30, {true, false, false}},
                    LookCase{"BlinkingRedOnBlack", 0x84, {false, false, true}}),
    [](const testing::TestParamInfo<LookCase>& testCase) { return std::string(testCase.param.name); });

TEST(TooSmallWindow, AsksToEnlargeItWithinItsWidthAndHeight) {
  const std::vector<std::string> wide = tooSmallMessage(79, 25);
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0], "kornix needs a terminal of at least 80 columns and 25 rows.");
  EXPECT_EQ(wide[1], "This window has 79 columns and 25 rows.");
  EXPECT_EQ(wide[2], "Please enlarge it: kornix goes on when it is big enough.");

  // Some 150 characters cannot fit in 6 rows of 20, so the text is cut at the height. Words wrap
  // whole: "kornix needs a" is 14 long, and " terminal" would make it 23.
  const std::vector<std::string> narrow = tooSmallMessage(20, 6);
  EXPECT_EQ(narrow.size(), 6u);
  for (const std::string& line : narrow) EXPECT_LE(line.size(), 20u) << line;
  EXPECT_EQ(narrow[0], "kornix needs a");

  EXPECT_EQ(tooSmallMessage(8, 1), std::vector<std::string>{"kornix"});
  EXPECT_TRUE(tooSmallMessage(4, 0).empty());
  // Narrower than the word kornix, so wrapping between words is not enough to keep the limit.
  for (const std::string& line : tooSmallMessage(3, 40)) EXPECT_LE(line.size(), 3u) << line;
}

}  // namespace
}  // namespace kornix::console
