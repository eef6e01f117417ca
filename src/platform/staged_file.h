#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

namespace kornix::platform {

// A file under a name the program gives it itself (a temporary file written before it is renamed into place, a
// side file): always a new file of this program's, never reached through a symbolic link, never one that
// someone else put there. Whatever stands at the name before (a file left by an earlier run that did not get
// to its end, or a link planted there) is a stale file of the program's own: its name is removed (a link
// itself, never what it points to), then the file is created with O_CREAT|O_EXCL|O_NOFOLLOW, so that a name
// taken again in between is refused instead of followed. Failures raise PlatformError naming the file.
// The name a file is written under before it is renamed into place: its own name with ".new".
std::string temporaryNameFor(const std::string& file);

class StagedFile {
 public:
  // Creates the file, empty, for reading and writing.
  static StagedFile create(const std::string& path);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Closes the file; its name stays.
  ~StagedFile();

  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }

  // Makes what was written durable (fdatasync).
  void sync();
  // Renames the file over `target`, which it then replaces; only while the file's name still names this very
  // file (the same device and inode), so that nothing put there in its place is moved in. The rename is
  // durable once the directory is flushed. The file stays open.
  void renameOver(const std::string& target);
  // Removes the file's name while it still names this file and was not renamed into place; quietly does
  // nothing otherwise.
  void remove() noexcept;

 private:
  StagedFile(int fd, std::string path, dev_t device, ino_t inode)
      : fd_(fd), path_(std::move(path)), device_(device), inode_(inode) {}
  bool stillNamed() const;

  int fd_ = -1;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool renamed_ = false;
};

}  // namespace kornix::platform
