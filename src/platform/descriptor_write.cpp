/*
 * Pushes whole buffers through write and pwrite, which may take only part of what they are
 * offered. One loop does the retrying and counting for both, and each public function supplies the
 * system call or passes on to a fuller overload.
 */
#include "platform/descriptor_write.h"

#include <unistd.h>

#include <cerrno>

#include "platform/platform_error.h"

namespace kornix::platform {

namespace {

// Calls `put(done)` for the rest until it has all gone; `put` answers what the call wrote or -1 with errno.
template <typename Put>
int putAll(std::size_t size, std::size_t& written, const Put& put) {
  // Reset first, so the count is valid even when the first call fails; an empty buffer makes no
  // call and answers 0.
  written = 0;
  while (written < size) {
    // With 10 bytes of which the first call takes 6, the second is put(6) and offers the last 4.
    const ssize_t n = put(written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this a call that takes nothing would repeat forever.
    if (n == 0) return ENOSPC;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int writeAll(int descriptor, std::string_view bytes, std::size_t& written) {
  return putAll(bytes.size(), written,
                [&](std::size_t done) { return ::write(descriptor, bytes.data() + done, bytes.size() - done); });
}

int writeAll(int descriptor, std::string_view bytes) {
  std::size_t written = 0;
  return writeAll(descriptor, bytes, written);
}

int pwriteAll(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset, std::size_t& written) {
  return putAll(bytes.size(), written, [&](std::size_t done) {
    // The file position moves on with the buffer position, so a retry continues where the last
    // write stopped.
    return ::pwrite(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
  });
}

int pwriteAll(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  std::size_t written = 0;
  return pwriteAll(descriptor, bytes, offset, written);
}

void pwriteAllOrRaise(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset,
                      const std::string& file) {
  if (const int error = pwriteAll(descriptor, bytes, offset)) throwErrno(error, "write", file);
}

}  // namespace kornix::platform
