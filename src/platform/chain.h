#pragma once

#include <span>
#include <string>
#include <vector>

namespace kornix::platform {

// The program of this name in the directory of the running executable (never the current directory or PATH).
std::string siblingExecutable(const std::string& name);

// Replaces this process with the program at the absolute `path`, given `arguments` (without the program name).
// Returns only by raising PlatformError 53 (file not found) when the program cannot be started or the path is
// not absolute (a relative one would be looked up in the current directory). The caller ends the terminal
// and closes its files first; every file the console layer opens is closed on exec, but for the descriptors
// `handedOn`, which the started program finds open (they are closed on exec again when it cannot be started).
[[noreturn]] void chainTo(const std::string& path, const std::vector<std::string>& arguments,
                          std::span<const int> handedOn = {});

}  // namespace kornix::platform
