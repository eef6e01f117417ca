/*
 * Loops over write, dropping from the front of the view what each call took, until it is empty or
 * a call fails.
 */
#include "console/descriptor_write.h"

#include <unistd.h>

#include <cerrno>

namespace kornix::console {

int writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace kornix::console
