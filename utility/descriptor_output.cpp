#include "utility/descriptor_output.h"

#include <cstring>
#include <string_view>

#include "console/descriptor_write.h"
#include "utility/utility_error.h"

namespace kornix::utility {

DescriptorOutput::Buffer::Buffer(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {
  setp(bytes_.data(), bytes_.data() + bytes_.size());
}

int DescriptorOutput::Buffer::writePending() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(bytes_.data(), bytes_.data() + bytes_.size());
  return console::writeAll(descriptor_, pending);
}

void DescriptorOutput::Buffer::writeOut() {
  if (const int error = writePending()) throw UtilityError(name_ + ": " + std::strerror(error));
}

DescriptorOutput::Buffer::int_type DescriptorOutput::Buffer::overflow(int_type character) {
  writeOut();
  if (!traits_type::eq_int_type(character, traits_type::eof())) sputc(traits_type::to_char_type(character));
  return traits_type::not_eof(character);
}

int DescriptorOutput::Buffer::sync() {
  writeOut();
  return 0;
}

DescriptorOutput::DescriptorOutput(int descriptor, std::string name)
    : std::ostream(nullptr), buffer_(descriptor, std::move(name)) {
  rdbuf(&buffer_);
  // The buffer's exception is to reach the command, not to be swallowed into a state bit.
  exceptions(std::ios::badbit);
}

DescriptorOutput::~DescriptorOutput() { buffer_.writePending(); }

}  // namespace kornix::utility
