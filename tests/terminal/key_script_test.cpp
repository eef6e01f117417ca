/*
 * Checks the notation for scripted keys in both directions: parseKeyScript() turns text into
 * script items or throws an error that names line and column, and keyScriptText() turns items back
 * into text. One table holds scripts that are accepted and another those that are rejected. The
 * text tests then check that writing and reading again loses nothing, and that a key without a
 * name cannot be written.
 */
#include "terminal/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kornix::terminal {
namespace {

// Both shorthands make keys that are not typed ahead; cases with {ahead} spell out
// ScriptItem::typedAhead.
ScriptItem chr(std::uint8_t code) { return ScriptItem::typed(KeyStroke::character(code)); }
ScriptItem ext(std::uint8_t scanCode) { return ScriptItem::typed(KeyStroke::extended(scanCode)); }

struct ParseCase {
  const char* name;
  std::string script;
  std::vector<ScriptItem> items;
};

class KeyScriptReads : public testing::TestWithParam<ParseCase> {};

TEST_P(KeyScriptReads, IntoTheKeysItNames) { EXPECT_EQ(parseKeyScript(GetParam().script), GetParam().items); }

// A brace opens a name unless a second one follows directly. In "{{Enter}" the first two give one
// brace, and the rest, closing brace included, is plain text. Both ½ and {#171} give character
// 171, while {F3} gives the extended key 61: equal numbers would still be different keys.
INSTANTIATE_TEST_SUITE_P(
    Notation, KeyScriptReads,
    testing::Values(
        ParseCase{"EmptyScript", "", {}},
        ParseCase{"CharactersStandForThemselves", "a1 }", {chr('a'), chr('1'), chr(' '), chr('}')}},
        ParseCase{"ControlKeysAreCharacters", "{Enter}{Esc}{Tab}{BS}", {chr(13), chr(27), chr(9), chr(8)}},
        ParseCase{"CursorKeysAreExtended",
                  "{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
                  {ext(72), ext(80), ext(75), ext(77), ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)}},
        ParseCase{"FunctionKeysByScanCode", "{F1}{F5}{F10}", {ext(59), ext(63), ext(68)}},
        ParseCase{"CodeByNumber", "{#0}{#130}{#255}", {chr(0), chr(130), chr(255)}},
        ParseCase{"DoubledBraceIsABrace", "{{Enter}", {chr('{'), chr('E'), chr('n'), chr('t'), chr('e'), chr('r'),
                                                      chr('}')}},
        ParseCase{"Utf8CharacterBecomesItsCodePageCode", "é▒", {chr(130), chr(177)}},
        ParseCase{"TheCharactersOfTheFunctionKeysCodesAreCharactersNotKeys", "½{#171}{F3}",
                  {chr(171), chr(171), ext(61)}},
        ParseCase{"LineEndsAreIgnored", "a\r\nb\n\nc\r", {chr('a'), chr('b'), chr('c')}},
        ParseCase{"AheadMarksOnlyTheNextKey", "{ahead}{F9}x",
                  {ScriptItem::typedAhead(KeyStroke::extended(67)), chr('x')}},
        ParseCase{"AheadReachesOverALineEnd", "{ahead}\n8", {ScriptItem::typedAhead(KeyStroke::character('8'))}},
        ParseCase{"DumpIsAnItemOfItsOwn", "1{dump}{Esc}", {chr('1'), ScriptItem::dump(), chr(27)}}),
    [](const testing::TestParamInfo<ParseCase>& testCase) { return std::string(testCase.param.name); });

struct ErrorCase {
  const char* name;
  std::string script;
  // Line and column count from 1 and name the start of the faulty item, for a name its opening
  // brace.
  int line;
  int column;
};

class KeyScriptRejects : public testing::TestWithParam<ErrorCase> {};

TEST_P(KeyScriptRejects, NamingWhereTheFaultIs) {
  try {
    parseKeyScript(GetParam().script);
    // Reached only if nothing was thrown; without it an accepted script would pass the test.
    FAIL() << "accepted " << GetParam().script;
  } catch (const KeyScriptError& error) {
    EXPECT_EQ(error.line(), GetParam().line) << error.what();
    EXPECT_EQ(error.column(), GetParam().column) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notation, KeyScriptRejects,
    testing::Values(ErrorCase{"UnknownName", "ab{Foo}", 1, 3},
                    ErrorCase{"UnknownNameOnALaterLine", "ab\r\ncd\n{F11}", 3, 1},
                    ErrorCase{"ColumnsCountCharactersNotBytes", "éé{Bar}", 1, 3},
                    ErrorCase{"NamesAreCaseSensitive", "{enter}", 1, 1},
                    ErrorCase{"CodeAbove255", "{#256}", 1, 1},
                    ErrorCase{"CodeWithoutDigits", "{#}", 1, 1},
                    ErrorCase{"CodeNotANumber", "{#1a}", 1, 1},
                    ErrorCase{"UnclosedBrace", "x{Enter", 1, 2},
                    ErrorCase{"CharacterTheCodePageLacks", "a€", 1, 2},
                    ErrorCase{"NotUtf8", "ab\xff", 1, 3},
                    ErrorCase{"TruncatedUtf8", "a\xc3", 1, 2},
                    // C0 8A spells a line end in two bytes: no line end, and no UTF-8.
                    ErrorCase{"OverlongLineEnd", "ab\xc0\x8a{x}", 1, 3},
                    ErrorCase{"Surrogate", "a\xed\xa0\x80", 1, 2},
                    ErrorCase{"PastUnicode", "\xf4\x90\x80\x80", 1, 1},
                    ErrorCase{"AheadAtTheEnd", "a{ahead}", 1, 2},
                    ErrorCase{"AheadBeforeADump", "{ahead}{dump}x", 1, 1},
                    ErrorCase{"AheadTwice", "x{ahead}{ahead}y", 1, 2}),
    [](const testing::TestParamInfo<ErrorCase>& testCase) { return std::string(testCase.param.name); });

TEST(KeyScriptText, ReadsBackAsTheSameItems) {
  std::vector<ScriptItem> items;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end. The codes include 10, 13 and the brace, which would be lost or misread if written as they
  // are.
  for (int code = 0; code <= 255; ++code) items.push_back(chr(static_cast<std::uint8_t>(code)));
  for (std::uint8_t scanCode : {59, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) items.push_back(ext(scanCode));
  items.push_back(ScriptItem::typedAhead(KeyStroke::character('{')));
  items.push_back(ScriptItem::dump());
  items.push_back(ScriptItem::typedAhead(KeyStroke::extended(scan::functionKey(9))));

  EXPECT_EQ(parseKeyScript(keyScriptText(items)), items);
}

// Code 10 must be written as {#10}, since a bare line end is ignored on reading. Code 130 is
// written by number too, not as é. The three braces in a row read from the left as a doubled brace
// and then the start of {Enter}.
TEST(KeyScriptText, NamesKeysAsTheNotationDoes) {
  const std::vector<ScriptItem> items = {chr('1'), chr('{'), chr(13), ScriptItem::typedAhead(KeyStroke::extended(81)),
                                         chr(10), chr(130), ScriptItem::dump()};
  EXPECT_EQ(keyScriptText(items), "1{{{Enter}{ahead}{PgDn}{#10}{#130}{dump}");
}

// Throwing keeps the text readable: there is no notation for scan code 100, so whatever was
// written could not give the same key back.
TEST(KeyScriptText, RefusesAnExtendedKeyWithoutAName) {
  EXPECT_THROW(keyScriptText({ext(100)}), std::invalid_argument);
}

}  // namespace
}  // namespace kornix::terminal
