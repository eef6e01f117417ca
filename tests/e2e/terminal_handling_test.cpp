#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";
const std::string FirstItem = " <1> Make New Entries ";

TEST(Terminal, TooSmallATerminalIsToldAndTheMenuComesWhenItGrows) {
  TmuxSession session({Kornix}, 60, 20);
  ASSERT_TRUE(session.waitForText("kornix needs a terminal of at least 80 columns and 25 rows"))
      << session.capture().screenText();
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText(FirstItem)) << session.capture().screenText();
  EXPECT_FALSE(session.capture().contains("kornix needs"));
}

TEST(Terminal, ControlCIsAKeyWithoutARoleNotAnEnd) {
  TmuxSession session({Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  const CellStyle highlighted = session.capture().cell(5, 30).style;
  session.sendKeys({"C-c", "Down"});
  ASSERT_TRUE(session.waitUntil([&] { return session.capture().cell(7, 30).style == highlighted; }))
      << session.capture().screenText();
  EXPECT_EQ(session.query("#{pane_dead}"), "0");
}

class TerminalOnSignal : public testing::TestWithParam<int> {};

TEST_P(TerminalOnSignal, IsGivenBackAndTheProgramEndsByTheSignal) {
  TmuxSession session({Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  ASSERT_EQ(session.query("#{alternate_on}"), "1");
  ASSERT_EQ(kill(session.pid(), GetParam()), 0);
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->signal, GetParam());
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalOnSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& testCase) {
                           return std::string(sigabbrev_np(testCase.param));
                         });

}  // namespace
}  // namespace kornix::e2e
