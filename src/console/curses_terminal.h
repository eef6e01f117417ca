#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cwchar>
#include <optional>

#include "console/screen.h"
#include "console/terminal.h"

struct screen;  // ncurses' SCREEN

namespace kornix::console {

// The real terminal through ncursesw: the page shown drawn on curses' screen with the PC colours and code page
// 437 glyphs, keys read through terminfo. Only what changed since the last draw is sent. The terminal is given
// back on every way out: finish(), destruction, and the signals INT, TERM, HUP and QUIT (which then end the
// program as they would have). Raw input: Ctrl-C arrives as the character 3. One at a time per process.
class CursesTerminal final : public Terminal {
 public:
  static constexpr int MinimumRows = Screen::Rows;
  static constexpr int MinimumColumns = Screen::Columns;

  // Throws std::runtime_error when standard input and output are not a terminal curses can drive.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  std::optional<KeyStroke> pollBusy(const Screen& screen) override;
  std::optional<KeyStroke> pollIdle(const Screen& screen) override;
  KeyStroke waitKey(const Screen& screen) override;
  void bell() override;
  void finish(const Screen& screen) override;

 private:
  void show(const Screen& screen);
  void drawCell(int row, int column, Cell cell);
  void placeCursor(const Screen& screen);
  std::optional<KeyStroke> readKey(int timeoutMilliseconds);
  void fitToSize();
  short colorPair(short foreground, short background);
  void release();
  void resume();
  void catchSignals();

  struct SavedSignal {
    int number;
    struct sigaction action;
  };

  ::screen* terminal_ = nullptr;
  bool active_ = false;
  bool tooSmall_ = false;
  bool brightColors_ = false;
  bool colors_ = false;
  std::array<Cell, Screen::Rows * Screen::Columns> drawn_{};
  bool drawnValid_ = false;
  std::uint64_t drawnGeneration_ = 0;
  int cursorVisibility_ = -1;
  std::array<short, 16 * 8> pairs_{};
  short nextPair_ = 1;
  std::chrono::steady_clock::time_point nextBusyLook_{};
  std::array<SavedSignal, 4> savedSignals_{};
};

// The key that one wget_wch result stands for (its status and value), or nothing for input without a key of
// its own here (a character code page 437 lacks, an unknown key, a resize).
std::optional<KeyStroke> decodeCursesInput(int status, std::wint_t value);

}  // namespace kornix::console
