#include "terminal/utf8_key_decoder.h"

namespace kornix::terminal {

namespace {

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a byte starts, 0 when it cannot start one (a continuation, C0 and C1, F5 to FF).
std::size_t sequenceLength(std::uint8_t byte) {
  if (byte < 0x80) return 1;
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

// The character of a complete sequence, or 0 for an over-long spelling, a surrogate or one past U+10FFFF.
char32_t decodeSequence(const std::vector<std::uint8_t>& bytes) {
  static constexpr char32_t LeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t character = bytes[0] & LeadMask[bytes.size()];
  for (std::size_t i = 1; i < bytes.size(); ++i) character = (character << 6) | (bytes[i] & 0x3F);
  const bool wellFormed = character >= Smallest[bytes.size()] && character <= 0x10FFFF &&
                          (character < 0xD800 || character > 0xDFFF);
  return wellFormed ? character : 0;
}

}  // namespace

void Utf8KeyDecoder::feed(std::uint8_t byte) {
  if (!held_.empty() && !isContinuation(byte)) giveUpHeld();
  if (held_.empty()) {
    expected_ = sequenceLength(byte);
    if (expected_ == 0) {
      decoded_.push_back(byte);
      return;
    }
  }
  held_.push_back(byte);
  if (held_.size() < expected_) return;
  if (const char32_t character = decodeSequence(held_); character != 0 || held_.size() == 1) {
    decoded_.push_back(character);
    held_.clear();
  } else {
    giveUpHeld();
  }
}

void Utf8KeyDecoder::flush() { giveUpHeld(); }

char32_t Utf8KeyDecoder::takeCharacter() {
  const char32_t character = decoded_.front();
  decoded_.pop_front();
  return character;
}

void Utf8KeyDecoder::giveUpHeld() {
  for (const std::uint8_t byte : held_) decoded_.push_back(byte);
  held_.clear();
}

}  // namespace kornix::terminal
