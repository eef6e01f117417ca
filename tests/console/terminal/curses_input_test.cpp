#include "console/curses_terminal.h"

#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <string>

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

}  // namespace
}  // namespace kornix::console
