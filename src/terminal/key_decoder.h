#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "terminal/key.h"
#include "terminal/utf8_key_decoder.h"

namespace kornix::terminal {

// What the bytes of a terminal gave: a key, or input that stands for no key here (an escape sequence of no key
// the program knows, a character code page 437 has no place for), which the program refuses with the bell.
struct DecodedInput {
  enum class Kind { Key, Refused };
  Kind kind = Kind::Key;
  KeyStroke key{};

  static constexpr DecodedInput keyStroke(KeyStroke k) { return {Kind::Key, k}; }
  static constexpr DecodedInput refused() { return {Kind::Refused, {}}; }
  friend constexpr bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// A sequence the terminal's own description (terminfo) gives for a key.
struct KeySequence {
  std::string bytes;
  KeyStroke key;
};

// Turns the bytes a terminal sends into keys. Escape sequences are read by their grammar: after Esc, `[` opens
// a control sequence (parameter bytes 0x30 to 0x3F, intermediate bytes 0x20 to 0x2F, a final byte 0x40 to 0x7E)
// and `O` a single shift (an optional modifier, then a final byte); rxvt's `$` and the Linux console's `ESC [ [`
// are read too. A complete sequence is looked up in the terminal's own sequences first, then in what the common
// terminals send (key_sequences.h); one that is no key is refused as a whole, so no part of it is ever taken as
// Esc or typed characters, and neither is a sequence cut short or broken by a byte that cannot belong to it.
// Esc followed by a digit is Alt with the digit, which stands for F1 to F10 (Alt+0 is F10); Esc followed by any
// other byte is Esc and then that byte. An Esc with nothing behind it within the escape delay is the Esc key.
// Every other byte is a typed character (utf8_key_decoder.h): 8 and 127 are Backspace, CR and LF Enter.
//
// Pure: fed bytes with the time they arrived and told when time has passed, so it is tested without a terminal.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds DefaultEscapeDelay{25};

  explicit KeyDecoder(std::vector<KeySequence> terminalSequences = {},
                      std::chrono::milliseconds escapeDelay = DefaultEscapeDelay);

  void feed(std::uint8_t byte, Clock::time_point now);
  // Nothing has come until `now`: an Esc, an unfinished sequence or character held past the escape delay is
  // decided.
  void wait(Clock::time_point now);
  // When wait() will decide what is held; nothing when nothing is held.
  std::optional<Clock::time_point> deadline() const;

  bool hasInput() const { return !decoded_.empty(); }
  // The oldest input decoded and not yet taken; only when hasInput().
  DecodedInput take();

 private:
  enum class State { Ground, Escape, ControlSequence, SingleShift, LinuxConsole };

  void feedGround(std::uint8_t byte);
  void feedEscape(std::uint8_t byte);
  void feedSequence(std::uint8_t byte);
  void finishSequence();
  void breakSequence(std::uint8_t byte);
  void takeCharacters();
  void emitKey(KeyStroke key) { decoded_.push_back(DecodedInput::keyStroke(key)); }

  std::vector<KeySequence> terminalSequences_;
  std::chrono::milliseconds escapeDelay_;
  State state_ = State::Ground;
  std::string sequence_;    // the escape sequence read so far, its Esc included
  bool altFirst_ = false;   // an Esc came before the sequence's own
  bool overlong_ = false;   // the sequence ran past the longest a key has
  std::optional<Clock::time_point> lastByte_;
  Utf8KeyDecoder characters_;
  std::deque<DecodedInput> decoded_;
};

}  // namespace kornix::terminal
