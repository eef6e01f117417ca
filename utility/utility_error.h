#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "console/platform_error.h"
#include "ndx/status_text.h"

namespace kornix::utility {

// A function of the utility that cannot be done. The message is for the user: it names the file and says in
// words what is wrong.
class UtilityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a platform error code (console/platform_error.h) means, in words: "the disk is full".
std::string platformFailureText(int code);
// What an index status means, in words.
using ndx::indexStatusText;

// What a platform error says of its file in words: the program's own reason where it refused the file itself
// (a name leading out of the catalogue, a link, a FIFO, a file unlike its kind), else what its code means.
std::string platformErrorText(const console::PlatformError& error);

// Runs `action`, which works on the file `name`; a PlatformError it raises becomes a UtilityError naming the file.
template <typename Action>
decltype(auto) onFile(const std::string& name, Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const console::PlatformError& error) {
    throw UtilityError(name + ": " + platformErrorText(error));
  }
}

}  // namespace kornix::utility
