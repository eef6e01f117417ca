/*
 * Tests the parts of the curses terminal that can be checked with plain values, without opening a
 * terminal. They decide which keys leave a window that is too small, how a colour attribute looks
 * without colours, and how the message asking for a larger window is fitted into it. The colour
 * cases form a table that runs one test per row.
 */
#include "terminal/curses_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kornix::terminal {
namespace {

TEST(TooSmallWindow, IsLeftByEscF10AndCtrlCOnly) {
  EXPECT_TRUE(leavesTooSmallWindow(KeyStroke::character(keycode::Esc)));
  // Code 3 is what Ctrl-C sends; its neighbour 4, Ctrl-D, must not leave.
  EXPECT_TRUE(leavesTooSmallWindow(KeyStroke::character(3)));
  EXPECT_TRUE(leavesTooSmallWindow(KeyStroke::extended(scan::F10)));
  EXPECT_FALSE(leavesTooSmallWindow(KeyStroke::character('q')));
  EXPECT_FALSE(leavesTooSmallWindow(KeyStroke::character(4)));
  EXPECT_FALSE(leavesTooSmallWindow(KeyStroke::extended(scan::functionKey(9))));
  EXPECT_FALSE(leavesTooSmallWindow(KeyStroke::character(keycode::Enter)));
}

struct LookCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::uint8_t attribute;
  // In the cases below the three flags stand for reverse, bold and blink, in that order. 0x1E is
  // foreground 14 on background 1: bit 3 of the foreground makes it bold, and the blue background
  // does not reverse it.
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
  // One column short of 80, yet wide enough for each sentence to keep a line of its own.
  const std::vector<std::string> wide = tooSmallMessage(79, 25);
  ASSERT_EQ(wide.size(), 5u);
  EXPECT_EQ(wide[0], "kornix needs a terminal of at least 80 columns and 25 rows.");
  EXPECT_EQ(wide[1], "This window has 79 columns and 25 rows.");
  EXPECT_EQ(wide[2], "Please enlarge it: kornix goes on when it is big enough.");
  EXPECT_EQ(wide[3], "Drag its edge or use a smaller font; in tmux or screen, enlarge the pane.");
  EXPECT_EQ(wide[4], "Esc, F10 or Ctrl-C leaves kornix.");

  const std::vector<std::string> narrow = tooSmallMessage(20, 6);
  EXPECT_EQ(narrow.size(), 6u);
  for (const std::string& line : narrow) EXPECT_LE(line.size(), 20u) << line;
  EXPECT_EQ(narrow[0], "kornix needs a");

  EXPECT_EQ(tooSmallMessage(8, 1), std::vector<std::string>{"kornix"});
  EXPECT_TRUE(tooSmallMessage(4, 0).empty());
  // "kornix" alone is longer than 3, so words themselves must be cut to keep within the width.
  for (const std::string& line : tooSmallMessage(3, 40)) EXPECT_LE(line.size(), 3u) << line;
}

}  // namespace
}  // namespace kornix::terminal
