#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace kornix::terminal {

// Turns the bytes a terminal sends for typed characters into characters, so that no key is lost whatever the
// terminal speaks: a well-formed UTF-8 sequence is its character, and a byte that cannot start or continue one (a
// terminal sending Latin-1, a sequence cut short) is the Latin-1 character of that byte, after which decoding
// starts afresh with the next byte.
class Utf8KeyDecoder {
 public:
  void feed(std::uint8_t byte);
  // No more bytes are coming for now: what is held of an unfinished sequence counts as Latin-1 bytes.
  void flush();
  // Whether an unfinished sequence waits for its next bytes.
  bool holdsPartialCharacter() const { return !held_.empty(); }
  bool hasCharacter() const { return !decoded_.empty(); }
  // The oldest character decoded and not yet taken; only when hasCharacter().
  char32_t takeCharacter();

 private:
  void giveUpHeld();

  std::vector<std::uint8_t> held_;  // the bytes of an unfinished sequence
  std::size_t expected_ = 0;        // the length of that sequence
  std::deque<char32_t> decoded_;
};

}  // namespace kornix::terminal
