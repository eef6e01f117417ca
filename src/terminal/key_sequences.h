#pragma once

#include <optional>
#include <string_view>

#include "terminal/key.h"

namespace kornix::terminal {

// What a complete escape sequence a terminal sends for a key means as a PC key, whatever the terminal: the
// sequences of xterm and VTE (`ESC [ 1 ; 5 C`, `ESC O P`, `ESC [ 15 ; 2 ~`), rxvt (`ESC [ 7 $`, `ESC [ 11 ^`,
// `ESC O c`), PuTTY and the VT220 family (`ESC [ 11 ~`), screen and tmux, and the Linux console (`ESC [ [ A`).
// `sequence` is the whole sequence, the Esc included; `altFirst` says that an Esc came before it (Alt with the
// key, as rxvt sends it). Keys with Shift, Ctrl or Alt give the PC's codes for them (Ctrl+Right is the extended
// key 116, Shift+F1 84), which no screen takes for the plain key; Shift with a cursor key is the cursor key, as on
// the PC. Nothing for a sequence that is no key.
std::optional<KeyStroke> keyOfSequence(std::string_view sequence, bool altFirst = false);

}  // namespace kornix::terminal
