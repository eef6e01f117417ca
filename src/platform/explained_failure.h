#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/platform_error.h"

namespace kornix::platform {


// A piece of work that cannot be done, already put in words for the user: the message names the file and says
// what is wrong. The utility's commands report it and end with status 1.
class ExplainedFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a platform error code (platform/platform_error.h) means, in words: "the disk is full".
std::string platformFailureText(int code);

// What a platform error says of its file in words: the program's own reason where it refused the file itself
// (a name leading out of the catalogue, a link, a FIFO, a file unlike its kind), else what its code means.
std::string platformErrorText(const PlatformError& error);
// The file a platform error is about: the one the program refused itself where it names one, else `name`, the
// file the work was on.
std::string platformErrorFile(const PlatformError& error, const std::string& name);

// Runs `action`, which works on the file `name`; a PlatformError it raises becomes an ExplainedFailure naming the file.
template <typename Action>
decltype(auto) onFile(const std::string& name, Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const PlatformError& error) {
    throw ExplainedFailure(platformErrorFile(error, name) + ": " + platformErrorText(error));
  }
}

}  // namespace kornix::platform
