#pragma once

#include <string>

namespace kornix::terminal {

// Takes the character type (LC_CTYPE) for the terminal from the environment, as curses needs it for wide
// characters. When the character set of that locale cannot show every glyph of the screen (the box characters
// and code page 437's letters: LANG=C, POSIX, a Latin-1 locale), the terminal's text is taken as UTF-8 instead,
// which is what a terminal of today speaks, so that the screen draws and typed characters decode whole. Numbers
// keep the "C" form, as only the character type is set. Returns the character set taken.
std::string takeTerminalCharacterType();

// Whether the character set of the locale in force for LC_CTYPE has a spelling for every glyph of code page 437.
bool characterTypeShowsEveryGlyph();

}  // namespace kornix::terminal
