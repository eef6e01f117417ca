// Text from files and processes in the utility's messages: nothing reaches the terminal raw.
#include "utility/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kornix::testing {
namespace {

// The name becomes part of the test's name, so it must be unique and free of blanks and
// punctuation.
struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;
};

class ShownText : public ::testing::TestWithParam<ShownCase> {};

// quotedText puts double quotes around a text that needs no escapes and leaves an escaped one as
// it is, since that already stands inside $'...'.
TEST_P(ShownText, EscapesWhatATerminalWouldActOn) {
  EXPECT_EQ(utility::shownText(GetParam().text), GetParam().shown);
  const bool plain = GetParam().shown == GetParam().text;
  EXPECT_EQ(utility::quotedText(GetParam().text), plain ? "\"" + GetParam().text + "\"" : GetParam().shown);
}

// Bytes without a short escape become three octal digits: 0x1B is 033 and 0x9B is 233, and the
// fixed width keeps a following 2 apart. Backslash and apostrophe are escaped just when the text
// needs $'...' for another reason. Literals are split before 2J so that the 2 is not read as part
// of the hex escape, and the length 4 carries the zero byte into the string.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownText,
    ::testing::Values(
        ShownCase{"Plain", "VIDEOS.DAT", "VIDEOS.DAT"}, ShownCase{"Empty", "", ""},
        ShownCase{"DosPathAndQuote", "C:..\\it's.DAT", "C:..\\it's.DAT"},
        ShownCase{"Utf8", "\xC3\x89t\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x8E\xAC", "\xC3\x89t\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x8E\xAC"},
        ShownCase{"TitleSetting", "A\x1B]0;owned\x07.DAT", "$'A\\033]0;owned\\a.DAT'"},
        ShownCase{"ScreenClearing", "\x1B[2J", "$'\\033[2J'"},
        ShownCase{"LineBreaks", "one\r\ntwo\t", "$'one\\r\\ntwo\\t'"},
        ShownCase{"BackspaceAndFormFeed", "\b\v\f", "$'\\b\\v\\f'"},
        ShownCase{"ZeroAndDelete", std::string("a\0b\x7F", 4), "$'a\\000b\\177'"},
        ShownCase{"BackslashAndQuoteBesideAnEscape", "\\'\x01", "$'\\\\\\'\\001'"},
        ShownCase{"C1ControlInUtf8", "\xC2\x9B" "2J", "$'\\302\\2332J'"},
        ShownCase{"ByteNotUtf8", "\x9B" "2J", "$'\\2332J'"},
        ShownCase{"CodePage437Byte", "\x90T\x90", "$'\\220T\\220'"},
        ShownCase{"CutShort", "ab\xE2\x96", "$'ab\\342\\226'"},
        ShownCase{"Overlong", "\xC0\xAF", "$'\\300\\257'"},
        ShownCase{"Surrogate", "\xED\xA0\x80", "$'\\355\\240\\200'"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace kornix::testing
