/*
 * Creates a file under a temporary name and later renames it over its target, which until then
 * keeps its old content. The device and inode noted at creation are compared with what the name
 * leads to before a rename or removal. Renaming does not sync, so a caller that needs the content
 * durable calls sync() first.
 */
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/platform_error.h"

namespace kornix::platform {

std::string temporaryNameFor(const std::string& file) { return file + ".new"; }

StagedFile StagedFile::create(const std::string& path) {
  // A leftover of that name would make the O_EXCL open fail.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throwErrno(errno, "remove", path);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throwErrno(errno, "create", path);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    // Saved because close() may change errno.
    const int error = errno;
    ::close(fd);
    throwErrno(error, "stat", path);
  }
  return StagedFile(fd, path, status.st_dev, status.st_ino);
}

StagedFile::StagedFile(StagedFile&& other) noexcept { *this = std::move(other); }

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    device_ = other.device_;
    inode_ = other.inode_;
    renamed_ = other.renamed_;
  }
  return *this;
}

// Closes without unlinking: an abandoned file keeps its name unless remove() was called.
StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
}

void StagedFile::sync() {
  if (::fdatasync(fd_) != 0) throwErrno(errno, "sync", path_);
}

bool StagedFile::stillNamed() const {
  struct stat status {};
  return ::lstat(path_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

void StagedFile::renameOver(const std::string& target) {
  if (!stillNamed()) throwErrno(ENOENT, "rename", path_);
  if (std::rename(path_.c_str(), target.c_str()) != 0) throwErrno(errno, "rename", target);
  path_ = target;
  renamed_ = true;
}

void StagedFile::remove() noexcept {
  // After renameOver() `path_` is the target, so `renamed_` keeps the finished file from being
  // deleted.
  if (fd_ >= 0 && !renamed_ && stillNamed()) ::unlink(path_.c_str());
}

}  // namespace kornix::platform
