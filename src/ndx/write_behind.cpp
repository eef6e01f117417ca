#include "ndx/write_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kornix::ndx {

namespace {

// The disk is asked to write what the file has taken each time this much more was written.
constexpr std::uint64_t DiskStretchBytes = 1u << 20;

// Writes all of `bytes` at `offset`; answers 0 or the system's error code.
int writeAll(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes += put;
    size -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return 0;
}

}  // namespace

WriteBehind::WriteBehind(int fd) : fd_(fd), writes_([this](const Write& write) { return put(write); }) {}

int WriteBehind::write(std::vector<std::uint8_t>& buffer, std::uint64_t offset) {
  std::swap(next_.bytes, buffer);
  next_.offset = offset;
  const int error = writes_.handOver(next_);
  std::swap(next_.bytes, buffer);
  return error;
}

int WriteBehind::put(const Write& write) {
  const int error = writeAll(fd_, write.bytes.data(), write.bytes.size(), write.offset);
  const std::uint64_t written = write.offset + write.bytes.size();
  if (error == 0 && written >= handedToDisk_ + DiskStretchBytes) {
    // Only a start: the flush at the end still waits for every page and reports what failed.
    ::sync_file_range(fd_, static_cast<off_t>(handedToDisk_), static_cast<off_t>(written - handedToDisk_),
                      SYNC_FILE_RANGE_WRITE);
    handedToDisk_ = written;
  }
  return error;
}

}  // namespace kornix::ndx
