#pragma once

#include <string>

namespace kornix::terminal {

class Screen;

// The page shown as 25 lines of UTF-8 text, each ended by '\n', with the blanks at the end of a row left off.
std::string renderScreenText(const Screen& screen);

}  // namespace kornix::terminal
