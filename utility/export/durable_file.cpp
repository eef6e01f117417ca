#include "utility/export/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "platform/directory_sync.h"
#include "platform/platform_error.h"
#include "platform/redirection_target.h"
#include "platform/staged_file.h"
#include "utility/descriptor_output.h"

namespace kornix::utility {

namespace {

// Runs `write` into the open descriptor, then writes out what is buffered. Raises UtilityError when a write fails.
void writeThrough(int fd, const std::filesystem::path& file, const std::function<void(std::ostream&)>& write) {
  DescriptorOutput out(fd, file.string());
  out.exceptions(std::ios::badbit | std::ios::failbit);
  write(out);
  out.flush();
}

// A device, a FIFO or whatever else is not a plain file: opened and written as a shell's redirection writes it.
void writeInPlace(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) platform::throwErrno(errno, "open", file.string());
  try {
    writeThrough(fd, file, write);
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::fdatasync(fd) != 0) {
      platform::throwErrno(errno, "sync", file.string());
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) platform::throwErrno(errno, "close", file.string());
}

// A plain file, new or replaced: written whole under a temporary name of the program's own in its directory, made
// durable and renamed into place, so that it is either as it was or completely new.
void replaceFile(const platform::RedirectionTarget& target, const std::function<void(std::ostream&)>& write) {
  platform::StagedFile temporary = platform::StagedFile::create(platform::temporaryNameFor(target.path));
  try {
    if (target.kind == platform::RedirectionTarget::Kind::ReplaceFile) {
      // The owner first: a change of owner clears the set-user-ID and set-group-ID bits that fchmod then sets.
      // Only the superuser may give a file away; anyone else keeps the file as theirs.
      if (target.owner != ::geteuid() || target.group != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(temporary.descriptor(), target.owner, target.group);
      }
      if (::fchmod(temporary.descriptor(), target.mode) != 0) {
        platform::throwErrno(errno, "set the permissions of", temporary.path());
      }
    }
    writeThrough(temporary.descriptor(), temporary.path(), write);
    temporary.sync();
    temporary.renameOver(target.path.string());
    platform::syncDirectory(platform::directoryOf(target.path));
  } catch (...) {
    temporary.remove();
    throw;
  }
}

}  // namespace

void writeFileDurably(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write) {
  const platform::RedirectionTarget target = platform::redirectionTarget(file);
  if (target.kind == platform::RedirectionTarget::Kind::InPlace) {
    writeInPlace(target.path, write);
  } else {
    replaceFile(target, write);
  }
}

}  // namespace kornix::utility
