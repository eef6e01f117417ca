#include "console/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/platform_error.h"

namespace kornix::console {

namespace {

constexpr std::size_t FlushThreshold = 64 * 1024;

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    pending_ = std::move(other.pending_);
    other.pending_.clear();
  }
  return *this;
}

// Whatever is still pending is written on a best-effort basis; the owner calls close() to learn of failures.
TextFile::~TextFile() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const PlatformError&) {
  }
  ::close(fd_);
}

TextFile TextFile::create(const std::string& path) {
  TextFile file;
  file.path_ = path;
  file.fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file.fd_ < 0) throwErrno(errno, "create", path);
  return file;
}

void TextFile::write(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= FlushThreshold) flush();
}

void TextFile::writeLine(std::string_view text) {
  pending_.append(text).append("\r\n");
  if (pending_.size() >= FlushThreshold) flush();
}

// What could not be written stays pending, so a later flush can still complete the file.
void TextFile::flush() {
  std::size_t written = 0;
  while (written < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + written, pending_.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      pending_.erase(0, written);
      throwErrno(error, "write", path_);
    }
    written += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

void TextFile::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) throwErrno(errno, "close", path_);
}

}  // namespace kornix::console
