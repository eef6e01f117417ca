#pragma once

#include <string>
#include <string_view>

namespace kornix::terminal {

// `text` of the system (a path, the system's reason for a failure) made fit for one row of the screen: a name
// in UTF-8 shown in code page 437 (other bytes kept as they are), control characters as '?', and a text longer
// than the row keeping its start and its end around "...".
std::string fittedRow(std::string_view text);

}  // namespace kornix::terminal
