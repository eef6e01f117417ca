#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

#include "terminal/curses_terminal.h"
#include "terminal/pseudo_terminal.h"
#include "terminal/screen.h"

namespace kornix::terminal {
namespace {

using namespace std::chrono_literals;

// A SIGWINCH that comes before the wait for a key has begun is not left until a key wakes the wait: the request
// to enlarge the window is drawn at once, and so is the screen once the window is large enough again.
TEST(WindowResize, ComingJustBeforeAWaitIsTakenWithoutAKey) {
  PseudoTerminal pty;
  CursesTerminal terminal(pty.device("xterm-256color"));
  Screen screen;
  screen.write("THE MENU");
  EXPECT_EQ(terminal.pollIdle(screen), std::nullopt);
  ASSERT_TRUE(pty.waitForDrawn("THE MENU", 5s));

  pty.resize(60, 20);
  std::raise(SIGWINCH);  // as the kernel sends it to the terminal's foreground process group
  pty.forgetDrawn();
  auto waiting = std::async(std::launch::async, [&] { return terminal.waitKey(screen); });
  EXPECT_TRUE(pty.waitForDrawn("This window has 60 columns and 20 rows.", 5s));
  EXPECT_FALSE(pty.waitForDrawn("THE MENU", 100ms)) << "the screen drawn in a window too small";

  pty.resize(80, 25);
  std::raise(SIGWINCH);
  EXPECT_TRUE(pty.waitForDrawn("THE MENU", 5s));
  pty.type("x");  // a key the window too small would not have taken; it also ends a wait that missed a change
  EXPECT_EQ(waiting.get(), KeyStroke::character('x'));
}

}  // namespace
}  // namespace kornix::terminal
