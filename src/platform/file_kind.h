#pragma once

#include <sys/types.h>

#include <string>

namespace kornix::platform {

// What a file that is not a regular file is, in words for the message that refuses it: "a FIFO", "a directory",
// "a character device", "a symbolic link", ...
std::string fileKindName(mode_t mode);

}  // namespace kornix::platform
