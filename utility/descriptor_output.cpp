#include "utility/descriptor_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/platform_error.h"

namespace kornix::utility {

DescriptorOutput::DescriptorOutput(int fd, std::string file) : fd_(fd), file_(std::move(file)) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void DescriptorOutput::writeOut(const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd_, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      console::throwErrno(errno, "write", file_);
    }
    if (written == 0) console::throwErrno(ENOSPC, "write", file_);
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

void DescriptorOutput::drain() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  writeOut(buffer_.data(), pending);
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  drain();
  if (size >= buffer_.size()) {
    writeOut(text, size);
  } else {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
  }
  return count;
}

int DescriptorOutput::sync() {
  drain();
  return 0;
}

}  // namespace kornix::utility
