#pragma once

#include <string>

namespace kornix::utility {

// The file a rebuild is to replace, held from the start of the work. Its cached pages are let go of while the
// work goes on (they hold only what the disk holds), so that replacing it later costs only the freeing of its
// blocks, which happens when it is let go of after the new file took its name; several are let go of side by
// side. The file itself is never changed. No file at the name (or a symbolic link there) holds nothing.
class ReplacedFile {
 public:
  explicit ReplacedFile(const std::string& path);
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  void dropCachedPages() const;
  void letGo();

 private:
  int fd_ = -1;
};

}  // namespace kornix::utility
