/*
 * Asks terminfo, by capability name, what the keys of the current terminal send, and pairs each
 * usable escape sequence with its PC key. The lookup goes through curses' current terminal, so
 * that must be set up before the call.
 */
#include "terminal/terminfo_keys.h"

// Read by curses.h, so they have to come before it; without the second, curses functions would
// also be macros that could rewrite like-named identifiers.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace kornix::terminal {

std::vector<KeySequence> terminfoKeySequences() {
  struct Capability {
    const char* name;
    KeyStroke key;
  };
  // Results come out in this order. A sequence that the entry names for two capabilities is listed
  // twice.
  static const Capability Capabilities[] = {
      {"kf1", KeyStroke::extended(scan::functionKey(1))},  {"kf2", KeyStroke::extended(scan::functionKey(2))},
      {"kf3", KeyStroke::extended(scan::functionKey(3))},  {"kf4", KeyStroke::extended(scan::functionKey(4))},
      {"kf5", KeyStroke::extended(scan::functionKey(5))},  {"kf6", KeyStroke::extended(scan::functionKey(6))},
      {"kf7", KeyStroke::extended(scan::functionKey(7))},  {"kf8", KeyStroke::extended(scan::functionKey(8))},
      {"kf9", KeyStroke::extended(scan::functionKey(9))},  {"kf10", KeyStroke::extended(scan::functionKey(10))},
      {"kcuu1", KeyStroke::extended(scan::Up)},            {"kcud1", KeyStroke::extended(scan::Down)},
      {"kcub1", KeyStroke::extended(scan::Left)},          {"kcuf1", KeyStroke::extended(scan::Right)},
      {"khome", KeyStroke::extended(scan::Home)},          {"kend", KeyStroke::extended(scan::End)},
      {"kpp", KeyStroke::extended(scan::PgUp)},            {"knp", KeyStroke::extended(scan::PgDn)},
      {"kich1", KeyStroke::extended(scan::Ins)},           {"kdch1", KeyStroke::extended(scan::Del)},
      {"kent", KeyStroke::character(keycode::Enter)},      {"kbs", KeyStroke::character(keycode::Backspace)},
  };
  std::vector<KeySequence> sequences;
  for (const Capability& capability : Capabilities) {
    // Null means the entry has no such key, -1 that the name is no string capability; both are
    // ruled out before a byte is read. ESC O P passes, while a lone ESC is skipped because its
    // second byte is the terminator.
    const char* bytes = tigetstr(capability.name);
    // Only escape sequences: a key that sends a single byte (Backspace's 127) is read as that byte.
    if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1) || bytes[0] != '\x1b' || bytes[1] == '\0') continue;
    sequences.push_back({bytes, capability.key});
  }
  return sequences;
}

}  // namespace kornix::terminal
