#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kornix::search {

// The report file's name for what the user typed: the text with ".DOC" appended, or "VIDEO.DOC" for nothing.
// Nothing when the name is refused: a full stop among the typed characters, or a name longer than 12
// characters (14 when its second character is a colon: a drive, a colon, at most 8 characters and ".DOC"), or
// a control character among the typed ones. No other check is made.
std::optional<std::string> reportFileNameFor(std::string_view typed);

}  // namespace kornix::search
