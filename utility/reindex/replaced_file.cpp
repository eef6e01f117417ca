#include "utility/reindex/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kornix::utility {

ReplacedFile::ReplacedFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
  struct stat status {};
  if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))) letGo();
}

ReplacedFile::~ReplacedFile() { letGo(); }

void ReplacedFile::dropCachedPages() const {
  // Only a hint: a file system that keeps its pages anyway changes nothing but the time.
  if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
}

void ReplacedFile::letGo() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kornix::utility
