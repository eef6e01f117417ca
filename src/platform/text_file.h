#pragma once

#include <string>
#include <string_view>

namespace kornix::platform {

// A text file written line by line, each line ended by carriage return and line feed; the bytes are written as
// the program has them (code page 437). A file the user names (a report file), created empty as a shell's
// redirection to that name would, but never through what another user put there: a regular file, new or
// replaced, is made as a new file of the program's own beside it (O_EXCL|O_NOFOLLOW) and renamed over it, a file
// of the user's keeping its permissions; a link is followed only when the user owns it, and a file or link of
// another user's is refused (PlatformError 75); a device or FIFO is written in place, without waiting to open
// it. Output is buffered and written out by flush() and close(); failures raise PlatformError.
class TextFile {
 public:
  TextFile() = default;
  TextFile(TextFile&& other) noexcept;
  // Closes this file without writing what is still pending, and takes the other's place.
  TextFile& operator=(TextFile&& other) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  static TextFile create(const std::string& path);

  bool isOpen() const { return fd_ >= 0; }
  void write(std::string_view text);
  void writeLine(std::string_view text = {});
  void flush();
  void close();

 private:
  void closeDescriptors() noexcept;

  int fd_ = -1;
  std::string path_;
  std::string pending_;
};

}  // namespace kornix::platform
