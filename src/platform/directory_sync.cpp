/*
 * Flushes a directory or a file to disk through a descriptor opened just for that, and finds the
 * directory to flush for a given path.
 */
#include "platform/directory_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/platform_error.h"

namespace kornix::platform {

void syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno(errno, "open", directory);
  const int synced = ::fsync(fd);
  // Saved before close, which may change errno.
  const int error = errno;
  ::close(fd);
  if (synced != 0 && error != EINVAL) throwErrno(error, "sync", directory);
}

std::string directoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  // "a/b" gives "a" and "/b" gives "/"; a bare name has an empty parent, which open would reject.
  return parent.empty() ? "." : parent;
}

void syncFile(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwErrno(errno, "sync", file);
  const int synced = ::fdatasync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) throwErrno(error, "sync", file);
}

}  // namespace kornix::platform
