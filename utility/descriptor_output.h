#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace kornix::utility {

// An output buffer that writes to an open file descriptor in large blocks. A failed write raises PlatformError
// naming `file`; an ostream over it should set exceptions(badbit) so that the error reaches its caller.
class DescriptorOutput : public std::streambuf {
 public:
  DescriptorOutput(int fd, std::string file);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void writeOut(const char* bytes, std::size_t count);
  void drain();

  int fd_;
  std::string file_;
  std::array<char, 1 << 20> buffer_{};
};

}  // namespace kornix::utility
