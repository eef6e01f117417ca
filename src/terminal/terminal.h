#pragma once

#include <optional>

#include "terminal/key.h"

namespace kornix::terminal {

class Screen;

// Where the page shown goes and where keys come from. Keys arrive in PC terms (key.h): characters as their
// code page 437 codes, Backspace as 8, the cursor keys, PgUp, PgDn, Ins, Del and F1 to F10 as extended keys.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // The program is busy and asks whether a key was typed ahead. Never blocks, and is cheap enough to be called
  // once per entry of a scan: a backend looks at its input and redraws only every few tens of milliseconds.
  virtual std::optional<KeyStroke> pollBusy(const Screen& screen) = 0;

  // The program has nothing to do but look for a key (a key loop that polls again when there is none). Shows
  // the screen; may wait a little for a key so that such a loop does not spin.
  virtual std::optional<KeyStroke> pollIdle(const Screen& screen) = 0;

  // Shows the screen and waits for a key.
  virtual KeyStroke waitKey(const Screen& screen) = 0;

  // Sounds the bell. A backend without a sound does nothing.
  virtual void bell() {}

  // The program ends or hands over to another program: show the last screen where the backend keeps one and
  // give the terminal back as it was.
  virtual void finish(const Screen& screen) = 0;

  // The signal that asked the program to end (a backend that takes SIGTERM or SIGHUP as a request to end), or
  // 0. Once the program has ended as through the main menu's exit, it ends by that signal.
  virtual int endingSignal() const { return 0; }

  // Whether the program ends because the user left a window too small to show the screen (Esc, F10 or Ctrl-C
  // at the request to enlarge it): it has not done what it was started for, and says so by its exit status.
  virtual bool leftWhileTooSmall() const { return false; }
};

// Thrown by a terminal whose keys have run out (a script at its end, a terminal hung up, asked by a signal to
// end, or left while too small) while the program waits for a key: the program ends as through the main menu's exit.
struct InputExhausted {};

}  // namespace kornix::terminal
