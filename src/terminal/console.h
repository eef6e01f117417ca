#pragma once

// The terminal: the screen model, the curses and scripted terminals (the only users of curses), key decoding,
// key scripts and the locale. May use: text, platform.

#include <deque>
#include <optional>
#include <string>

#include "terminal/key.h"
#include "terminal/screen.h"
#include "terminal/terminal.h"

namespace kornix::terminal {

// The screen and the keyboard as the program's screens use them. The keyboard keeps the BASIC model: a key
// stroke is taken one at a time; once the function keys have been given their codes, F1 to F9 deliver the
// codes 169 to 177 (as function keys, never as the typed characters of those codes) and F10 delivers Esc
// followed by Enter, the Enter then waiting as the next key.
class Console {
 public:
  explicit Console(Terminal& terminal) : terminal_(terminal) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Gives (or takes back) the function keys their codes. Without them, F1 to F10 arrive as extended keys.
  void setFunctionKeyCodes(bool on) { functionKeyCodes_ = on; }
  bool functionKeyCodes() const { return functionKeyCodes_; }

  // A key that is waiting already (typed ahead), or nothing; the program goes on with its work.
  std::optional<KeyStroke> pollKey();
  // The same for a long job (a scan, a listing, a wait for the printer), where leaving is safe: a request to end
  // the program (SIGTERM, SIGHUP) is honoured here too, by InputExhausted, so the job ends as when the keys run
  // out. Never called in the middle of a save.
  std::optional<KeyStroke> pollTypedAhead();
  // The same for a wait that looks for a key of its own (Esc) in what is typed meanwhile, passing over the keys
  // kept for later. A key it has no use for it keeps for later: the screens get those before any other key.
  std::optional<KeyStroke> pollNewlyTyped();
  void keepForLater(KeyStroke key) { kept_.push_back(key); }
  // Polling from a loop that does nothing else until a key comes.
  std::optional<KeyStroke> pollKeyIdle();
  // Waits for one key, without echo.
  KeyStroke waitKey();
  // Throws away one waiting key stroke, if any.
  void discardKey() { (void)pollKey(); }

  // Reads a line with echo at the cursor, ended by Enter (not part of the line), after which the cursor stands
  // at the start of the next row. Backspace takes back the last character; Esc is taken into the line like any
  // other character. Extended keys are ignored. A character that would make the line longer than `longest`
  // rings the bell and is dropped, so a prompt can keep the line within the columns it owns.
  std::string readLine(std::size_t longest = std::string::npos);

  // Sounds the bell (the character of code 7 written at the cursor, which leaves no glyph).
  void bell();
  // How often the bell has sounded.
  int bellCount() const { return bells_; }

  // The program ends or chains: the terminal is given back.
  void finish() { terminal_.finish(screen_); }

  Terminal& terminal() { return terminal_; }

 private:
  std::optional<KeyStroke> deliver(std::optional<KeyStroke> raw);
  std::optional<KeyStroke> takePending();

  Terminal& terminal_;
  Screen screen_;
  bool functionKeyCodes_ = false;
  std::deque<KeyStroke> kept_;     // keys a wait saw and kept for later, in the order typed
  std::deque<KeyStroke> pending_;  // the rest of what one function key delivers
  int bells_ = 0;
};

}  // namespace kornix::terminal
