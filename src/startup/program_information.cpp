/*
 * Composes the version and bad command line texts, and writes text directly to the standard output
 * descriptor.
 */
#include "startup/program_information.h"

#include <unistd.h>

#include <cstring>
#include <iostream>

#include "platform/descriptor_write.h"
#include "kornix_version.h"

namespace kornix::startup {

std::string versionText(const std::string& program) {
  return program + " " + KornixVersion +
         "\n"
         "Copyright (C) 2026 the kornix authors\n"
         "License MIT: <https://opensource.org/license/mit>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string badCommandLineText(const std::string& program, const std::string& message) {
  return program + ": " + message + "\nTry '" + program + " --help' for more information.\n";
}

int printToStandardOutput(const std::string& program, std::string_view text) {
  // Text still buffered in the stream has to go out first, since the write below bypasses the
  // stream and would overtake it.
  std::cout.flush();
  // Zero means written; another value is the error number that strerror puts into words.
  if (const int error = platform::writeAll(STDOUT_FILENO, text)) {
    std::cerr << program << ": standard output: " << std::strerror(error) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace kornix::startup
