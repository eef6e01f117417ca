#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/named_file.h"
#include "platform/platform_error.h"

namespace kornix::platform {

namespace {

// Asks for the lock through `fd`; asking again through the descriptor that holds it changes nothing.
bool lockThrough(int fd, const std::string& path) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) throwErrno(errno, "lock", path);
  }
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept { *this = std::move(other); }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<FileLock> FileLock::take(const std::string& path, WhenMissing whenMissing) {
  // The holder of a lock may remove the file it locked (a catalogue that an import was to create and that
  // came to nothing): a lock taken on a file whose name went meanwhile holds nothing, and is taken again on
  // the file that has the name now.
  for (;;) {
    // Reading is enough for the lock, and a catalogue that may only be read is locked all the same.
    const int creating = whenMissing == WhenMissing::Create ? O_CREAT : 0;
    const int fd = openNamedFile(path, O_RDONLY | creating);
    if (fd < 0) throwErrno(errno, "open", path);
    FileLock lock(fd, 0, 0);
    struct stat status {};
    if (::fstat(fd, &status) != 0) throwErrno(errno, "stat", path);
    if (S_ISDIR(status.st_mode)) throwErrno(EISDIR, "open", path);
    lock.device_ = status.st_dev;
    lock.inode_ = status.st_ino;
    if (!lockThrough(fd, path)) return std::nullopt;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
      if (errno != ENOENT || whenMissing == WhenMissing::Refuse) throwErrno(errno, "open", path);
    } else if (named.st_dev == lock.device_ && named.st_ino == lock.inode_) {
      return lock;
    }
  }
}

std::optional<FileLock> FileLock::inherit(int descriptor) {
  struct stat status {};
  if (descriptor <= STDERR_FILENO || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  // Handed on across one exec, not to the programs this one starts (a printer pipe, another chain).
  ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  return FileLock(descriptor, status.st_dev, status.st_ino);
}

bool FileLock::holds(const std::string& path) const {
  struct stat status {};
  if (fd_ < 0 || ::stat(path.c_str(), &status) != 0) return false;
  if (status.st_dev != device_ || status.st_ino != inode_) return false;
  return lockThrough(fd_, path);
}

std::optional<LockHolder> lockHolderOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  // Lines such as "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10954537 0 EOF"; a waiting request shows "->" after
  // the number and holds nothing.
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    int processId = 0;
    if (!(fields >> number >> kind >> mode >> access >> processId >> file) || kind != "FLOCK") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (major != ::major(status.st_dev) || minor != ::minor(status.st_dev) || inode != status.st_ino) continue;
    LockHolder holder{processId, {}};
    std::ifstream name("/proc/" + std::to_string(processId) + "/comm");
    std::getline(name, holder.program);
    return holder;
  }
  return std::nullopt;
}

}  // namespace kornix::platform
