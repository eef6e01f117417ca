#pragma once

#include <string>
#include <string_view>

namespace kornix::ndx {

inline constexpr std::size_t MaxIndexNameLength = 127;

// The name an index is opened under: blanks dropped, letters upper-cased, ".NDX" added when there is no ".".
// False when nothing is left of the name, the result is longer than 127 characters or holds a NUL.
bool normaliseIndexName(std::string_view typed, std::string& name);

}  // namespace kornix::ndx
