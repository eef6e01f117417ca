/*
 * Settles whether a journal held open may be taken up again or removed, by comparing the open file
 * with what its path names now.
 */
#include "store/journal_kept_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kornix::store {
namespace {

// The file open at `fd` is the one `path` names.
bool isNamedBy(int fd, const std::string& path) {
  struct stat open {};
  struct stat named {};
  // Device and inode together identify a file; lstat() makes a symbolic link at the name fail the
  // test.
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

bool KeptJournalFile::isCleared(const std::string& path) const {
  struct stat status {};
  return fd_.isOpen() && cleared_ && path == path_ && ::fstat(fd_.get(), &status) == 0 && status.st_nlink == 1 &&
         isNamedBy(fd_.get(), path_);
}

void KeptJournalFile::release() noexcept {
  // The comparison needs the descriptor, so it is closed only afterwards.
  if (fd_.isOpen() && cleared_ && isNamedBy(fd_.get(), path_)) static_cast<void>(::unlink(path_.c_str()));
  fd_.reset();
  path_.clear();
  nameDurable_ = false;
  cleared_ = false;
}

}  // namespace kornix::store
