/*
 * Checks and opens files by name. The path is split, its last component is examined through a
 * descriptor of the directory and opened through that same descriptor, and the type is then
 * examined again, because the name may have come to stand for something else in between. Refusals
 * are thrown as PlatformError, while failed system calls end in -1. The size check for record
 * files stands apart and answers with a reason instead of throwing.
 */
#include "platform/named_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_kind.h"
#include "platform/platform_error.h"

namespace kornix::platform {

namespace {

// Closes its descriptor on every way out, a thrown refusal included; release() leaves -1 behind,
// so that an opened file outlives the object.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

struct SplitPath {
  std::string directory;
  std::string name;
};

// "a/b" gives "a" and "b", "b" gives "." and "b", and "/b" keeps "/", where the plain cut would
// leave an empty directory.
SplitPath split(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// openat2 where the kernel has it (and lets the program use it), openat otherwise.
int openRelative(int directory, const std::string& name, int flags, mode_t mode, std::uint64_t resolve) {
  int fd;
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  // openat2 fails with EINVAL for a mode without O_CREAT, where openat ignores it.
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = resolve;
  while ((fd = static_cast<int>(::syscall(SYS_openat2, directory, name.c_str(), &how, sizeof how))) < 0 &&
         errno == EINTR) {
  }
  // Only these three errors fall through to openat, which knows no resolve rules; an O_NOFOLLOW in
  // the flags still holds there.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG)) return fd;
#else
  (void)resolve;
#endif
  while ((fd = ::openat(directory, name.c_str(), flags, mode)) < 0 && errno == EINTR) {
  }
  return fd;
}

// A FIFO, device or socket is refused before it is opened: opening one may wait, or act (a tape rewinds).
void refuseUnlessFileOrDirectory(const struct stat& status, const std::string& path) {
  if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return;
  throw PlatformError(errorcode::PathFileAccess, path, fileKindName(status.st_mode) + ", not a file of the catalogue");
}

// Refuses what stands at `name` in `directory` before it is opened; answers whether it is a link of the user's own,
// to be followed.
bool isOwnLinkRefusingTheRest(int directory, const std::string& name, const std::string& path) {
  struct stat named {};
  // A name that cannot be examined passes as no link; whoever opens it next meets the error, or
  // creates the file.
  if (::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(named.st_mode)) {
    refuseUnlessFileOrDirectory(named, path);
    return false;
  }
  refuseLinkOfAnotherUser(named, path);
  struct stat target {};
  if (::fstatat(directory, name.c_str(), &target, 0) == 0) refuseUnlessFileOrDirectory(target, path);
  return true;
}

}  // namespace

void refuseLinkOfAnotherUser(const struct stat& link, const std::string& path) {
  if (link.st_uid == ::geteuid()) return;
  std::string reason = "a symbolic link of another user's (uid ";
  reason += std::to_string(link.st_uid);
  reason += "): not followed";
  throw PlatformError(errorcode::PathFileAccess, path, reason);
}

void refuseUnsafeNamedFile(const std::string& path) {
  const SplitPath place = split(path);
  const Descriptor directory(::open(place.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) isOwnLinkRefusingTheRest(directory.get(), place.name, path);
}

int openNamedFile(const std::string& path, int flags, mode_t mode) {
  const SplitPath place = split(path);
  // Check and open share this descriptor, so both act in the same directory even if its path is
  // renamed in between.
  const Descriptor directory(::open(place.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return -1;
  const bool followLink = isOwnLinkRefusingTheRest(directory.get(), place.name, path);

  const int common = flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // The user's own link may lead outside the directory, so RESOLVE_BENEATH is left out for it; any
  // other name must not have become a link since the check.
  Descriptor file(followLink ? openRelative(directory.get(), place.name, common, mode, RESOLVE_NO_MAGICLINKS)
                                   : openRelative(directory.get(), place.name, common | O_NOFOLLOW, mode,
                                                  RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS));
  if (file.get() < 0) return -1;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return -1;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  refuseUnlessFileOrDirectory(status, path);
  const int fileFlags = ::fcntl(file.get(), F_GETFL);
  if (fileFlags < 0 || ::fcntl(file.get(), F_SETFL, fileFlags & ~O_NONBLOCK) != 0) return -1;
  return file.release();
}

std::optional<std::string> unlikeItsKind(std::uint64_t size, std::size_t recordLength, const RecordFileKind& kind) {
  if (kind.name == nullptr) return std::nullopt;
  const std::string sized = std::to_string(size) + " bytes";
  // recordLength must not be 0 here. With 128-byte records, 300 bytes leave 44 over and get a
  // reason, while an empty file passes.
  if (size % recordLength != 0) {
    return "not a " + std::string(kind.name) + " (" + sized + ", not whole " + std::to_string(recordLength) +
           "-byte records): only read";
  }
  if (size > kind.largestSize) {
    return "not a " + std::string(kind.name) + " (" + sized + ", more than one holds): only read";
  }
  return std::nullopt;
}

}  // namespace kornix::platform
