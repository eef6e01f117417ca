#pragma once

#include <string_view>

namespace kornix::utility {

// The style sheet (screen and print) and the script of the exported web page.
extern const std::string_view PageStyle;
extern const std::string_view PageScript;

}  // namespace kornix::utility
