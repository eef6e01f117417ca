/*
 * Serves reads and writes at given offsets on one descriptor whose file has no name, so its space
 * is freed when the descriptor closes. The constructor first asks for a nameless file and falls
 * back to a named one unlinked once open. After that both kinds are used alike.
 */
#include "platform/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/descriptor_write.h"
#include "platform/platform_error.h"

namespace kornix::platform {

namespace {

constexpr int NamedAttempts = 100;

bool cannotBeNameless(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A file under a name nobody else uses, its name removed at once.
int createUnderOwnName(const std::string& directory, const std::string& what) {
  // A name already taken (EEXIST) moves on to the next number; another error ends the search at
  // once.
  for (int attempt = 0; attempt < NamedAttempts; ++attempt) {
    const std::string name =
        directory + "/KORNIX-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".SPL";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::unlink(name.c_str());
      return fd;
    }
    if (errno != EEXIST) throwErrno(errno, "create", what);
  }
  throwErrno(EEXIST, "create", what);
}

}  // namespace

SpillFile::SpillFile(const std::string& directory, const std::string& what)
    : what_(what + " (a file without a name in " + directory + ")") {
  // With O_TMPFILE, O_EXCL means that the file can never be given a name later.
  fd_ = ::open(directory.c_str(), O_RDWR | O_TMPFILE | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0 && cannotBeNameless(errno)) fd_ = createUnderOwnName(directory, what_);
  // Reached with the first open's errno, as the fallback raises its own failures.
  if (fd_ < 0) throwErrno(errno, "create", what_);
}

SpillFile::~SpillFile() { ::close(fd_); }

void SpillFile::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  pwriteAllOrRaise(fd_, bytes, offset, what_);
}

void SpillFile::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) throwErrno(errno, "read", what_);
    // At the end of the file the rest is zeroed: 8 bytes read at offset 6 of a 10-byte file give 4
    // bytes, then 4 zeros.
    if (done == 0) {
      std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
      return;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(done));
    offset += static_cast<std::uint64_t>(done);
  }
}

}  // namespace kornix::platform
