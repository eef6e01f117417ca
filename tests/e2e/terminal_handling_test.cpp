/*
 * Runs the built kornix program in a tmux pane and checks how it treats the terminal: a window too
 * small, Ctrl-C, Alt and Esc, a terminal without colours, and signals. A test starts a
 * TmuxSession, waits for a text that shows the program is ready, and only then sends keys, a new
 * size or a signal. The effect comes in the program's own time, so the tests poll for it on the
 * captured screen, in the settings file or in how the command ended.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

using namespace std::chrono_literals;

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";
const std::string FirstItem = " <1> Make New Entries ";
const std::string Farewell = "F O R   F I L M   &   V I D E O   T A P E S   Finished";

std::vector<unsigned char> settingsBytes(const TmuxSession& session) {
  std::ifstream in(session.directory() / "KORNIX.KXF", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Record 1 of the settings file holds foreground and background as 2-byte integers.
bool storedColoursAre(const TmuxSession& session, int foreground, int background) {
  const auto bytes = settingsBytes(session);
  // The size is tested first, as the file may be missing or still short. The low byte comes first:
  // 15 on 1 is stored as 0F 00 01 00, and bytes[0] | bytes[1] << 8 gives 15 | 0 = 15.
  return bytes.size() >= 4 && (bytes[0] | bytes[1] << 8) == foreground && (bytes[2] | bytes[3] << 8) == background;
}

// Comes up to the limit from below: 60 by 20 is too small both ways, 80 by 24 lacks a single row,
// and 80 by 25 must bring the menu.
TEST(Terminal, TooSmallATerminalIsAskedToGrowAndTheMenuComesWhenItDoes) {
  TmuxSession session({Kornix}, 60, 20);
  ASSERT_TRUE(session.waitForText("kornix needs a terminal of at least 80 columns and 25 rows."))
      << session.capture().screenText();
  EXPECT_TRUE(session.waitForText("This window has 60 columns and 20 rows."));
  EXPECT_TRUE(session.waitForText("Please enlarge it: kornix goes on when it is big enough."));
  session.sendKeys({"3"});  // not taken while the window is too small
  session.resize(80, 24);
  ASSERT_TRUE(session.waitForText("This window has 80 columns and 24 rows.")) << session.capture().screenText();
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText(FirstItem)) << session.capture().screenText();
  EXPECT_FALSE(session.capture().contains("kornix needs"));
}

TEST(Terminal, ANarrowWindowShowsTheWholeRequestWithinItsWidth) {
  TmuxSession session({Kornix}, 30, 12);
  ASSERT_TRUE(session.waitForText("enough.")) << session.capture().screenText();
  // A match has to lie within one row. These 26 characters fit in 30 columns, while the whole
  // sentence would not, so its rest is not asked for here.
  EXPECT_TRUE(session.capture().contains("This window has 30 columns")) << session.capture().screenText();
}

TEST(Terminal, ControlCIsAKeyWithoutARoleNotAnEnd) {
  TmuxSession session({Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  const CellStyle highlighted = session.capture().cell(5, 30).style;
  // Down follows C-c in the same command, so a highlight that has moved from row 5 to row 7 shows
  // that the program outlived Ctrl-C and still takes keys.
  session.sendKeys({"C-c", "Down"});
  ASSERT_TRUE(session.waitUntil([&] { return session.capture().cell(7, 30).style == highlighted; }))
      << session.capture().screenText();
  EXPECT_EQ(session.query("#{pane_dead}"), "0");
}

// A terminal without colours (vt100) shows the inverse colours of the highlight in reverse video, in the
// colours grey on black and in bright white on blue alike.
TEST(Terminal, WithoutColoursTheHighlightIsInReverseVideo) {
  TmuxSession session({"env", "TERM=vt100", Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  const auto highlightStandsOut = [&] {
    const PaneCapture pane = session.capture();
    // The highlighted item must be reversed, but the next item and the top row must not: a screen
    // reversed as a whole would highlight nothing.
    return pane.cell(5, 30).style.reverse && !pane.cell(7, 30).style.reverse && !pane.cell(1, 20).style.reverse;
  };
  EXPECT_TRUE(highlightStandsOut()) << session.capture().screenText();
  session.sendKeys({"F1"});
  ASSERT_TRUE(session.waitUntil([&] { return storedColoursAre(session, 15, 1); }));
  ASSERT_TRUE(session.waitForText(FirstItem));
  // The first item was on the screen before F1 as well, so finding it does not prove a redraw; the
  // highlight is polled for.
  EXPECT_TRUE(session.waitUntil(highlightStandsOut)) << session.capture().screenText();
}

TEST(Terminal, AltWithADigitActsAsTheFunctionKey) {
  TmuxSession session({Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  // tmux sends Alt as an Esc byte before the digit. The program has to read the two as one key,
  // since an Esc taken alone would leave the menu.
  session.sendKeys({"M-1"});  // F1: the colour toggle
  ASSERT_TRUE(session.waitUntil([&] { return storedColoursAre(session, 15, 1); })) << session.capture().screenText();
  ASSERT_TRUE(session.waitForText(FirstItem));
  session.sendKeys({"M-0"});  // F10: leaves the program
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending) << session.capture().screenText();
  EXPECT_EQ(ending->status, 0);
  EXPECT_TRUE(session.waitForText(Farewell)) << session.capture().screenText();
}

TEST(Terminal, ALoneEscStillLeavesTheMenu) {
  TmuxSession session({Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  // Esc is also the byte that begins Alt and function keys, so the program must act here although
  // no further byte comes.
  session.sendKeys({"Escape"});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending) << session.capture().screenText();
  EXPECT_EQ(ending->status, 0);
  EXPECT_TRUE(session.waitForText(Farewell)) << session.capture().screenText();
}

// SIGTERM and SIGHUP: the program ends as through the main menu's exit (the farewell written, the indexes and
// files closed), gives the terminal back and then ends by the signal.
struct EndingCase {
  const char* name;
  int signal;
  int columns;
  int rows;
  std::vector<std::string> keys;  // typed before the signal
  std::string shownBefore;
};

class EndingOnSignal : public testing::TestWithParam<EndingCase> {};

TEST_P(EndingOnSignal, ClosesEverythingAndGivesTheTerminalBack) {
  const EndingCase& c = GetParam();
  TmuxSession session({Kornix}, c.columns, c.rows);
  ASSERT_TRUE(session.waitForText(c.columns < 80 ? "Please enlarge it" : FirstItem)) << session.capture().screenText();
  for (const std::string& key : c.keys) session.sendKeys({key});
  ASSERT_TRUE(session.waitForText(c.shownBefore)) << session.capture().screenText();
  // The alternate screen has to be on here, or finding it off at the end would prove nothing.
  ASSERT_EQ(session.query("#{alternate_on}"), "1");
  ASSERT_EQ(kill(session.pid(), c.signal), 0);
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending) << session.capture().screenText();
  EXPECT_EQ(ending->signal, c.signal);
  if (c.columns >= 80) {
    EXPECT_TRUE(session.waitForText(Farewell)) << session.capture().screenText();
  }
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingOnSignal,
    testing::Values(EndingCase{"TermAtTheMenu", SIGTERM, 80, 25, {}, FirstItem},
                    EndingCase{"HupAtTheMenu", SIGHUP, 80, 25, {}, FirstItem},
                    // The dialog waits for its line without polling: the signal must still reach it.
                    EndingCase{"TermInTheFileNameDialog", SIGTERM, 80, 25, {"5"}, "Enter drive and file name"},
                    EndingCase{"TermWhileTheWindowIsTooSmall", SIGTERM, 60, 20, {}, "Please enlarge it"}),
    [](const testing::TestParamInfo<EndingCase>& testCase) { return std::string(testCase.param.name); });

class AtOnceOnSignal : public testing::TestWithParam<int> {};

TEST_P(AtOnceOnSignal, GivesTheTerminalBackAndEndsByTheSignal) {
  TmuxSession session({Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  ASSERT_EQ(session.query("#{alternate_on}"), "1");
  ASSERT_EQ(kill(session.pid(), GetParam()), 0);
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->signal, GetParam());
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Signals, AtOnceOnSignal, testing::Values(SIGINT, SIGQUIT),
                         [](const testing::TestParamInfo<int>& testCase) {
                           // Gives the test names INT and QUIT; the function is a GNU extension.
                           return std::string(sigabbrev_np(testCase.param));
                         });

TEST(Terminal, AHangUpIgnoredByWhoeverStartedTheProgramStaysIgnored) {
  // A signal ignored in the shell stays ignored across exec, and exec keeps the process id, so the
  // signal sent to session.pid() reaches kornix and not a shell around it.
  TmuxSession session({"sh", "-c", "trap '' HUP; exec " + Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem));
  const CellStyle highlighted = session.capture().cell(5, 30).style;
  ASSERT_EQ(kill(session.pid(), SIGHUP), 0);
  // An ignored signal leaves nothing to wait for, so a fixed pause gives a wrongly handled one
  // time to end the program before Down is sent.
  std::this_thread::sleep_for(200ms);
  session.sendKeys({"Down"});
  EXPECT_TRUE(session.waitUntil([&] { return session.capture().cell(7, 30).style == highlighted; }))
      << session.capture().screenText();
  EXPECT_EQ(session.query("#{pane_dead}"), "0");
}

}  // namespace
}  // namespace kornix::e2e
