#pragma once

#include <string>
#include <string_view>

namespace kornix::startup {

// What --version prints: the program and its version, the copyright and the licence, as GNU programs print them.
std::string versionText(const std::string& program);

// What a bad command line prints on standard error: the program, the one-line message and where to read more.
std::string badCommandLineText(const std::string& program, const std::string& message);

// Writes `text` (help, version) to standard output. A failed write is reported on standard error, naming
// standard output and the system's reason. Answers the exit status: 0 written, 1 not.
int printToStandardOutput(const std::string& program, std::string_view text);

}  // namespace kornix::startup
