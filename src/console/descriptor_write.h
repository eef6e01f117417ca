#pragma once

#include <string_view>

namespace kornix::console {

// Writes all of `bytes` to the open descriptor, again after a partial write or an interruption. Answers 0, or
// the errno of the write that failed.
int writeAll(int descriptor, std::string_view bytes);

}  // namespace kornix::console
