#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/screen.h"
#include "terminal/terminal.h"
#include "terminal/window_size_request.h"

struct screen;  // ncurses' SCREEN

namespace kornix::terminal {

// The real terminal through ncursesw: the page shown drawn on curses' screen with the PC colours and code page
// 437 glyphs (reverse video for the inverse colours where the terminal has none), keys decoded from the bytes
// the terminal sends (key_decoder.h) with the sequences its terminfo entry names, Alt+1 ... Alt+0 standing for
// F1 ... F10. Only what changed since the last draw is sent. A window smaller than the screen shows a request to
// enlarge it and takes no keys until it is large enough, except Esc, F10 and Ctrl-C, which end the program.
//
// A window of xterm's family that is too small is asked to grow to the screen's size, and given its size back at
// the end (window_size_request.h). The terminal is given back on every way out. SIGTERM and SIGHUP ask the program to end: the next time it
// waits for a key it ends as when its keys run out (InputExhausted), so nothing is left half-done, and
// endingSignal() tells the caller to end by that signal once everything is closed. SIGINT and SIGQUIT give the
// terminal back and end the program by that signal at the next wait or look for keys, which a signal wakes at
// once. A change of the window's size (SIGWINCH) is taken at the next wait or look for keys, which it wakes as
// well. The handler itself only records the signal. Signals ignored when the terminal is taken
// stay ignored. Raw input: Ctrl-C arrives as the character 3. One at a time per process.
class CursesTerminal final : public Terminal {
 public:
  static constexpr int MinimumRows = Screen::Rows;
  static constexpr int MinimumColumns = Screen::Columns;

  // The terminal curses drives: standard input and output as $TERM describes them, or another terminal device
  // of a named terminfo type.
  struct Device {
    std::FILE* input = stdin;
    std::FILE* output = stdout;
    std::optional<std::string> type;
  };

  // Throws std::runtime_error when the device is not a terminal, or one that cannot show a full screen (an
  // unknown type, a hard-copy or dumb terminal, one without cursor addressing).
  CursesTerminal() : CursesTerminal(Device{}) {}
  explicit CursesTerminal(const Device& device);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  std::optional<KeyStroke> pollBusy(const Screen& screen) override;
  std::optional<KeyStroke> pollIdle(const Screen& screen) override;
  KeyStroke waitKey(const Screen& screen) override;
  void bell() override;
  void finish(const Screen& screen) override;
  int endingSignal() const override;
  bool leftWhileTooSmall() const override { return leftWhileTooSmall_; }

 private:
  void show(const Screen& screen);
  void drawCell(int row, int column, Cell cell);
  void placeCursor(const Screen& screen);
  std::optional<KeyStroke> readKey(int timeoutMilliseconds);
  std::optional<KeyStroke> keyOf(DecodedInput input, bool waiting);
  void askForTheScreensSize(const std::string& terminalType);
  // After a SIGWINCH: curses takes the size the terminal now reports, and the screen is laid out for it.
  void takeTheNewSize();
  void fitToSize();
  short colorPair(short foreground, short background);
  void release();
  void endIfInterrupted();
  void resume();
  void catchSignals();

  struct SavedSignal {
    int number;
    struct sigaction action;
  };

  ::screen* terminal_ = nullptr;
  int inputFd_;
  std::FILE* output_;
  std::optional<WindowSize> sizeBeforeRequest_;  // the window's size before it was asked to grow
  WindowSize requestedSize_;
  bool active_ = false;
  bool tooSmall_ = false;
  bool leftWhileTooSmall_ = false;
  bool brightColors_ = false;
  bool colors_ = false;
  std::array<Cell, Screen::Rows * Screen::Columns> drawn_{};
  bool drawnValid_ = false;
  std::uint64_t drawnGeneration_ = 0;
  int cursorVisibility_ = -1;
  std::array<short, 16 * 8> pairs_{};
  short nextPair_ = 1;
  std::chrono::steady_clock::time_point nextBusyLook_{};
  std::array<SavedSignal, 5> savedSignals_{};  // SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGWINCH
  KeyDecoder keys_;
};

// Ends the process by `signalNumber` with the signal's default action (after the program has closed what it
// had open).
[[noreturn]] void endBySignal(int signalNumber);

// Whether a key ends the program while the window is too small for the screen: Esc, F10, Ctrl-C.
bool leavesTooSmallWindow(KeyStroke key);

// How a cell is shown on a terminal without colours: dark on light (reverse video) when its background is
// lighter than its foreground, so the inverse colours of a highlight stand out whatever colours are in use;
// a bright foreground in bold; blink as it is.
struct MonochromeLook {
  bool reverse = false;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const MonochromeLook&, const MonochromeLook&) = default;
};
MonochromeLook monochromeLook(std::uint8_t attribute);

// The request shown while the window is smaller than the screen, as lines that fit its width: the size needed,
// the window's, how to get the size, and the keys that leave.
std::vector<std::string> tooSmallMessage(int columns, int rows);

// What the program says as it ends after the user left the request to enlarge the window.
std::string tooSmallEnding();

}  // namespace kornix::terminal
