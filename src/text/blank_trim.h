#pragma once

#include <string_view>

namespace kornix::text {

// Names and fields are stored padded to their width: with blanks, and in some records left by other writers
// with NUL bytes. These give the text a message shows or a file name is made from; a text of nothing but
// padding gives an empty one.

// The text without the blanks at its end.
std::string_view withoutTrailingBlanks(std::string_view text);
// The text without the blanks and NUL bytes at its end.
std::string_view withoutTrailingPadding(std::string_view text);
// The text without the blanks at either end.
std::string_view withoutBlanksAround(std::string_view text);

}  // namespace kornix::text
