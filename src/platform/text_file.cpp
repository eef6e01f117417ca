#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/descriptor_write.h"
#include "platform/platform_error.h"
#include "platform/redirection_target.h"
#include "platform/staged_file.h"

namespace kornix::platform {

namespace {

constexpr std::size_t FlushThreshold = 64 * 1024;

// A device or FIFO, opened as a shell's `>` opens it but without waiting for a FIFO's reader.
int openInPlace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) throwErrno(errno, "create", path);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    throwErrno(error, "create", path);
  }
  return fd;
}

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    closeDescriptors();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    pending_ = std::move(other.pending_);
    other.pending_.clear();
  }
  return *this;
}

// Whatever is still pending is written on a best-effort basis; the owner calls close() to learn of failures.
TextFile::~TextFile() {
  if (!isOpen()) return;
  try {
    flush();
  } catch (const PlatformError&) {
  }
  closeDescriptors();
}

void TextFile::closeDescriptors() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

TextFile TextFile::create(const std::string& path) {
  TextFile file;
  file.path_ = path;
  const RedirectionTarget target = redirectionTarget(path, Links::OwnOnly);
  if (target.kind == RedirectionTarget::Kind::InPlace) {
    file.fd_ = openInPlace(path);
    return file;
  }
  const std::string replaced = target.path.string();
  try {
    StagedFile own = StagedFile::create(replaced + ".new");
    try {
      if (target.kind == RedirectionTarget::Kind::ReplaceFile && ::fchmod(own.descriptor(), target.mode) != 0) {
        throwErrno(errno, "set the permissions of", own.path());
      }
      own.renameOver(replaced);
    } catch (...) {
      own.remove();
      throw;
    }
    file.fd_ = ::fcntl(own.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (file.fd_ < 0) throwErrno(errno, "create", path);
  } catch (const PlatformError& error) {
    // Named as the user named it, not by the temporary name.
    if (error.systemError() != 0) throwErrno(error.systemError(), "create", path);
    throw;
  }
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
  if (const int error = writeAll(fd_, pending_, written)) {
    pending_.erase(0, written);
    throwErrno(error, "write", path_);
  }
  pending_.clear();
}

void TextFile::close() {
  if (!isOpen()) return;
  flush();
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) throwErrno(errno, "close", path_);
}

}  // namespace kornix::platform
