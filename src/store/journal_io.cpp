/*
 * Positioned reads and writes that leave the descriptor's own offset alone, with failures raised
 * as errors naming the path.
 */
#include "store/journal_io.h"

#include <cerrno>
#include <filesystem>

#include "platform/descriptor_write.h"
#include "platform/platform_error.h"

namespace kornix::store::journal {

void writeAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset, const std::string& path) {
  platform::pwriteAllOrRaise(fd, bytes, offset, path);
}

bool readAt(int fd, std::span<std::uint8_t> into, std::uint64_t offset, const std::string& path) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    // Interrupted by a signal before any byte came: the same range is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) platform::throwErrno(errno, "read", path);
    // End of file; `into` may be partly filled by now, so its contents count only when the answer
    // is true.
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct stat statusOf(int fd, const std::string& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) platform::throwErrno(errno, "stat", path);
  return status;
}

std::string plainNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace kornix::store::journal
