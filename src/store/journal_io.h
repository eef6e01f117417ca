#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace kornix::store::journal {

// A descriptor closed when it goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// Writes all of `bytes` at `offset`; raises PlatformError naming `path`.
void writeAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset, const std::string& path);
// Reads `into.size()` bytes at `offset`; false when the file ends before. Raises PlatformError naming `path`.
bool readAt(int fd, std::span<std::uint8_t> into, std::uint64_t offset, const std::string& path);
struct stat statusOf(int fd, const std::string& path);
std::string plainNameOf(const std::string& path);

}  // namespace kornix::store::journal
