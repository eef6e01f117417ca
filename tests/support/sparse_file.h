#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

namespace kornix::testing {

// Makes the file at `path` (created when missing) `records` records of `length` bytes long; what it gains is a
// hole that takes no room on the disk, so that a data file of billions of empty records costs a test nothing.
inline void lengthenSparsely(const std::string& path, std::uint64_t records, std::uint64_t length) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path);
  const int lengthened = ::ftruncate(fd, static_cast<off_t>(records * length));
  const int error = errno;
  ::close(fd);
  if (lengthened != 0) throw std::system_error(error, std::generic_category(), "ftruncate " + path);
}

}  // namespace kornix::testing
