#pragma once

#include <vector>

#include "terminal/key_decoder.h"

namespace kornix::terminal {

// The escape sequences that the terminfo entry of the terminal in use (curses' current one) names for the keys
// the program knows: F1 to F10, the cursor keys, Home, End, PgUp, PgDn, Ins, Del, the keypad's Enter.
std::vector<KeySequence> terminfoKeySequences();

}  // namespace kornix::terminal
