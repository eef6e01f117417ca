/*
 * Gathers stream output in one block and passes it to the descriptor when the block is full, on a
 * flush and at destruction. Formatted output arrives through overflow or xsputn and a flush
 * through sync; these use writeOut or writeDirectly, which throw on failure. The destructor calls
 * writePending itself, which only returns the error.
 */
#include "utility/descriptor_output.h"

#include <cstring>
#include <string_view>

#include "platform/descriptor_write.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

[[noreturn]] void raiseWriteFailure(const std::string& name, int error) {
  throw UtilityError(name + ": " + std::strerror(error));
}

}  // namespace

namespace {
constexpr std::size_t BufferBytes = 1 << 20;
}  // namespace

DescriptorOutput::Buffer::Buffer(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)), bytes_(BufferBytes) {
  setp(bytes_.data(), bytes_.data() + bytes_.size());
}

int DescriptorOutput::Buffer::writePending() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The put area is emptied before the write, so bytes whose write failed are not tried again by
  // the destructor. The view stays good, since setp moves pointers and leaves the bytes alone.
  setp(bytes_.data(), bytes_.data() + bytes_.size());
  return platform::writeAll(descriptor_, pending);
}

void DescriptorOutput::Buffer::writeOut() {
  if (const int error = writePending()) raiseWriteFailure(name_, error);
}

void DescriptorOutput::Buffer::writeDirectly(const char* bytes, std::size_t count) {
  if (const int error = platform::writeAll(descriptor_, std::string_view(bytes, count)))
    raiseWriteFailure(name_, error);
}

DescriptorOutput::Buffer::int_type DescriptorOutput::Buffer::overflow(int_type character) {
  writeOut();
  // writeOut has just emptied the block, so sputc finds room and does not come back into overflow.
  if (!traits_type::eq_int_type(character, traits_type::eof())) sputc(traits_type::to_char_type(character));
  return traits_type::not_eof(character);
}

std::streamsize DescriptorOutput::Buffer::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  // With 100 bytes free, a text of 100 is copied and one of 101 flushes first, which keeps the
  // output in order. A text of 1048576 bytes or more then skips the block.
  if (size > static_cast<std::size_t>(epptr() - pptr())) {
    writeOut();
    if (size >= bytes_.size()) {
      writeDirectly(text, size);
      return count;
    }
  }
  std::memcpy(pptr(), text, size);
  pbump(static_cast<int>(size));
  return count;
}

int DescriptorOutput::Buffer::sync() {
  writeOut();
  return 0;
}

DescriptorOutput::DescriptorOutput(int descriptor, std::string name)
    : std::ostream(nullptr), buffer_(descriptor, std::move(name)) {
  // The base is built before buffer_, so it starts without a buffer, which sets badbit. rdbuf
  // clears that state; calling exceptions first would throw here.
  rdbuf(&buffer_);
  // The buffer's exception is to reach the command, not to be swallowed into a state bit.
  exceptions(std::ios::badbit);
}

DescriptorOutput::~DescriptorOutput() { buffer_.writePending(); }

}  // namespace kornix::utility
