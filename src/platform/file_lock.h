#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kornix::platform {

// An exclusive advisory lock on a whole file (flock), held by one open descriptor of it: any other open of the
// file, in this process or another, is refused the lock while this one lives. The lock goes with the descriptor,
// so it survives the exec of a chained program that is handed the descriptor (chainTo); destroying the last
// holder of the descriptor releases it. Reading and writing the file through other descriptors is not hindered.
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Locks the file at `path`, creating it empty when missing as a record file is created (or, with
  // WhenMissing::Refuse, failing as a missing file does). Nothing when another descriptor holds the lock. The
  // lock is that of the file the name names once it is held. Other failures (a missing directory, a directory
  // of that name, a file system without locks) raise PlatformError with the code for their errno.
  enum class WhenMissing { Create, Refuse };
  static std::optional<FileLock> take(const std::string& path, WhenMissing whenMissing = WhenMissing::Create);

  // Takes over a descriptor handed on by the program that chained to this one, as the lock it held: nothing,
  // and the descriptor left alone, when it is standard input, output or error or not an open regular file.
  // Whether it holds the lock is asked by `holds`.
  static std::optional<FileLock> inherit(int descriptor);

  // Whether this is the lock of the file at `path` (the same device and inode) and the lock is held through it:
  // a handed-on descriptor holds it still unless its holder let go and another program took it since.
  bool holds(const std::string& path) const;

  int descriptor() const { return fd_; }

 private:
  FileLock(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}

  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Who holds the lock on the file at `path`, as far as the system says (/proc/locks): the name of the program
// and its process id. Nothing when no lock is shown for the file or the system does not say.
struct LockHolder {
  int processId = 0;
  std::string program;
};
std::optional<LockHolder> lockHolderOf(const std::string& path);

}  // namespace kornix::platform
