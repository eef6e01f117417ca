/*
 * Flushes a directory through a read-only descriptor, saving errno before close can overwrite it,
 * so that the error raised is the one fsync gave.
 */
#include "console/directory_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/platform_error.h"

namespace kornix::console {

void syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno(errno, "open", directory);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0 && error != EINVAL) throwErrno(error, "sync", directory);
}

}  // namespace kornix::console
