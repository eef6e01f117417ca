#pragma once

#include <string>
#include <string_view>

namespace kornix::console {

// A text file written line by line, each line ended by carriage return and line feed; the bytes are written as
// the program has them (code page 437). Created empty (an existing file is replaced). Output is buffered and
// written out by flush() and close(); failures raise PlatformError.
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
  int fd_ = -1;
  std::string path_;
  std::string pending_;
};

}  // namespace kornix::console
