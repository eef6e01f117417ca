#pragma once

#include <string>
#include <string_view>

namespace kornix::utility {

// Text from a file or another process (a data file name from the settings, a CSV cell, a process name) as the
// utility's messages show it, so that no control character reaches the terminal: as it is when it holds none,
// otherwise quoted as the shell and `ls` quote such names, $'...' with the control characters, the bytes that are
// not UTF-8 and the C1 controls written as escapes (\a \b \t \n \v \f \r, every other one as \ and three octal
// digits: ESC is \033), and \ and ' as \\ and \'.
std::string shownText(std::string_view text);

// The same in double quotes when it needs no escapes ("12,50"), and in the $'...' form otherwise.
std::string quotedText(std::string_view text);

// Whether the text holds a character that shownText escapes.
bool needsEscapes(std::string_view text);

}  // namespace kornix::utility
