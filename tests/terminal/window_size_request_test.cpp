/*
 * Checks when a larger window is asked for and what is sent to ask. sizeToAskFor weighs the
 * present size, the terminal type and the multiplexer, and gives no value when nothing should be
 * asked. windowSizeRequest turns a size into the escape sequence.
 */
#include "terminal/window_size_request.h"

#include <gtest/gtest.h>

namespace kornix::terminal {
namespace {

constexpr WindowSize Needed{80, 25};

struct AskCase {
  const char* name;
  WindowSize now;
  const char* type;
  bool multiplexed;
  std::optional<WindowSize> asked;
};

class SizeToAskFor : public testing::TestWithParam<AskCase> {};

TEST_P(SizeToAskFor, OnlyAWindowTooSmallOfXtermsFamilyOutsideAMultiplexer) {
  const AskCase& c = GetParam();
  EXPECT_EQ(sizeToAskFor(c.now, Needed, c.type, c.multiplexed), c.asked);
}

// Each dimension is raised to the needed one but not lowered: 132 by 24 asks for 132 by 25. The
// last four cases each fail one condition and ask for nothing.
INSTANTIATE_TEST_SUITE_P(
    Windows, SizeToAskFor,
    testing::Values(AskCase{"OneRowShort", {80, 24}, "xterm-256color", false, WindowSize{80, 25}},
                    AskCase{"WiderStaysWider", {132, 24}, "xterm", false, WindowSize{132, 25}},
                    AskCase{"NarrowAndShort", {60, 20}, "xterm-direct", false, WindowSize{80, 25}},
                    AskCase{"LargeEnough", {80, 25}, "xterm-256color", false, std::nullopt},
                    AskCase{"UnderTmuxOrScreen", {80, 24}, "xterm-256color", true, std::nullopt},
                    AskCase{"LinuxConsole", {80, 24}, "linux", false, std::nullopt},
                    AskCase{"Rxvt", {80, 24}, "rxvt-unicode", false, std::nullopt}),
    [](const testing::TestParamInfo<AskCase>& testCase) { return std::string(testCase.param.name); });

TEST(WindowSizeRequest, IsXtermsWindowOperationInRowsThenColumns) {
  // WindowSize has columns first and the sequence rows first, so the two numbers change places.
  EXPECT_EQ(windowSizeRequest({80, 25}), "\x1b[8;25;80t");
  EXPECT_EQ(windowSizeRequest({132, 43}), "\x1b[8;43;132t");
}

}  // namespace
}  // namespace kornix::terminal
