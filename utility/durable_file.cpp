#include "utility/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "console/directory_sync.h"
#include "console/own_file.h"
#include "console/platform_error.h"
#include "utility/descriptor_output.h"
#include "console/redirection_target.h"

namespace kornix::utility {

std::filesystem::path directoryOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

void syncFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) console::throwErrno(errno, "sync", file.string());
  const int synced = ::fdatasync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) console::throwErrno(error, "sync", file.string());
}

void syncDirectory(const std::filesystem::path& directory) { console::syncDirectory(directory.string()); }

void renameInPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) console::throwErrno(errno, "rename", to.string());
}

void renameDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
  renameInPlace(from, to);
  syncDirectory(directoryOf(to));
}

std::filesystem::path temporaryNameFor(const std::filesystem::path& file) {
  std::filesystem::path temporary = file;
  temporary += ".new";
  return temporary;
}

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
  if (fd < 0) console::throwErrno(errno, "open", file.string());
  try {
    writeThrough(fd, file, write);
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::fdatasync(fd) != 0) {
      console::throwErrno(errno, "sync", file.string());
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) console::throwErrno(errno, "close", file.string());
}

// A plain file, new or replaced: written whole under a temporary name of the program's own in its directory, made
// durable and renamed into place, so that it is either as it was or completely new.
void replaceFile(const console::RedirectionTarget& target, const std::function<void(std::ostream&)>& write) {
  console::OwnFile temporary = console::OwnFile::create(temporaryNameFor(target.path).string());
  try {
    if (target.kind == console::RedirectionTarget::Kind::ReplaceFile) {
      // The owner first: a change of owner clears the set-user-ID and set-group-ID bits that fchmod then sets.
      // Only the superuser may give a file away; anyone else keeps the file as theirs.
      if (target.owner != ::geteuid() || target.group != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(temporary.descriptor(), target.owner, target.group);
      }
      if (::fchmod(temporary.descriptor(), target.mode) != 0) {
        console::throwErrno(errno, "set the permissions of", temporary.path());
      }
    }
    writeThrough(temporary.descriptor(), temporary.path(), write);
    temporary.sync();
    temporary.renameOver(target.path.string());
    syncDirectory(directoryOf(target.path));
  } catch (...) {
    temporary.remove();
    throw;
  }
}

}  // namespace

void writeFileDurably(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write) {
  const console::RedirectionTarget target = console::redirectionTarget(file);
  if (target.kind == console::RedirectionTarget::Kind::InPlace) {
    writeInPlace(target.path, write);
  } else {
    replaceFile(target, write);
  }
}

}  // namespace kornix::utility
