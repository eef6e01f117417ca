#include <gtest/gtest.h>

#include <string>

#include "terminal/curses_terminal.h"
#include "terminal/pseudo_terminal.h"
#include "terminal/screen.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace kornix::terminal {
namespace {

constexpr KeyStroke functionKey(int n) { return KeyStroke::extended(scan::functionKey(n)); }

// What the terminal type's terminfo entry says its function key n sends.
std::string functionKeySequence(int n) {
  std::string name = "kf" + std::to_string(n);
  const char* sequence = tigetstr(name.data());
  if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return {};
  return sequence;
}

class FunctionKeysUnder : public testing::TestWithParam<const char*> {
 protected:
  PseudoTerminal pty;
  CursesTerminal terminal{pty.device(GetParam())};
  Screen screen;
};

TEST_P(FunctionKeysUnder, TerminfoSequencesOfF1ToF10ArriveAsTheFunctionKeys) {
  for (int n = 1; n <= 10; ++n) {
    const std::string sequence = functionKeySequence(n);
    ASSERT_FALSE(sequence.empty()) << GetParam() << " has no kf" << n;
    pty.type(sequence);
    EXPECT_EQ(terminal.waitKey(screen), functionKey(n)) << GetParam() << " F" << n;
  }
}

TEST_P(FunctionKeysUnder, AltWithADigitIsTheFunctionKeyAndALoneEscStaysEsc) {
  for (int digit = 0; digit <= 9; ++digit) {
    pty.type(std::string{'\x1b', static_cast<char>('0' + digit)});
    EXPECT_EQ(terminal.waitKey(screen), functionKey(digit == 0 ? 10 : digit)) << "Alt+" << digit;
  }
  pty.type("\x1b");
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character(keycode::Esc));
  pty.type("1");  // after the Esc has arrived: a key of its own
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('1'));
  pty.type("\x1bx");  // Alt with a letter: Esc, then the letter, as before
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character(keycode::Esc));
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('x'));
}

// Whatever terminfo says of the type: the sequences other terminals send are their keys, one that is no key is
// dropped whole, and the text typed around them stays text.
TEST_P(FunctionKeysUnder, SequencesOfEveryCommonTerminalArriveAsTheirKeys) {
  pty.type("a\x1b[4~\x1b[11~\x1b[1;5C\x1b[[A\x1b[7$\x1b[99~b");
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('a'));
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::extended(scan::End)) << GetParam();
  EXPECT_EQ(terminal.waitKey(screen), functionKey(1)) << GetParam();
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::extended(116)) << GetParam() << " Ctrl+Right";
  EXPECT_EQ(terminal.waitKey(screen), functionKey(1)) << GetParam() << " as the Linux console sends it";
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::extended(scan::Home)) << GetParam() << " Shift+Home of rxvt";
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('b')) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, FunctionKeysUnder,
                         testing::Values("xterm", "xterm-256color", "tmux", "tmux-256color", "screen",
                                         "screen-256color", "linux", "rxvt-unicode"),
                         [](const testing::TestParamInfo<const char*>& type) {
                           std::string name = type.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kornix::terminal
