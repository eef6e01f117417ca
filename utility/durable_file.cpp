#include "utility/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "console/platform_error.h"

namespace kornix::utility {

namespace {

void syncPath(const std::filesystem::path& path, int flags, const char* operation) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) console::throwErrno(errno, operation, path.string());
  const int synced = (flags & O_DIRECTORY) ? ::fsync(fd) : ::fdatasync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) console::throwErrno(error, operation, path.string());
}

}  // namespace

std::filesystem::path directoryOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

void syncFile(const std::filesystem::path& file) { syncPath(file, O_RDONLY, "sync"); }

void syncDirectory(const std::filesystem::path& directory) { syncPath(directory, O_RDONLY | O_DIRECTORY, "sync"); }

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

void writeFileDurably(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write) {
  const std::filesystem::path temporary = temporaryNameFor(file);
  try {
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) console::throwErrno(errno ? errno : EACCES, "create", temporary.string());
      write(out);
      out.flush();
      if (!out) console::throwErrno(errno ? errno : EIO, "write", temporary.string());
    }
    syncFile(temporary);
    renameDurably(temporary, file);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
}

}  // namespace kornix::utility
