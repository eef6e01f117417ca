/*
 * Runs incoming bytes through a state machine and queues the keys and refusals they give in order
 * of arrival. feed() first lets wait() settle what is overdue, then hands the byte to the current
 * state's handler. Plain bytes pass through characters_; escape sequences gather in sequence_
 * until finishSequence() looks them up or breakSequence() gives them up. Both paths end in
 * decoded_, which take() empties from the front. When input stops, wait() has to be called once
 * deadline() is reached, or a lone Esc stays held.
 */
#include "terminal/key_decoder.h"

#include <utility>

#include "terminal/key_sequences.h"
#include "text/cp437.h"

namespace kornix::terminal {

namespace {

constexpr std::uint8_t Escape = 0x1B;
// Longer than any key's sequence: what runs on is read to its end and refused, not kept.
constexpr std::size_t LongestSequence = 32;

// The three ranges do not overlap. A byte in none of them, such as 0x1B, 0x7F or 0x80, cannot
// continue a sequence and breaks it.
bool isParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// An empty result means the character is dropped in silence, unlike a refusal, which is queued. CR
// and LF each give an Enter of their own, so the pair gives two.
std::optional<DecodedInput> characterInput(char32_t character) {
  switch (character) {
    case 0: return std::nullopt;
    case 8:
    case 127: return DecodedInput::keyStroke(KeyStroke::character(keycode::Backspace));
    case '\n':
    case '\r': return DecodedInput::keyStroke(KeyStroke::character(keycode::Enter));
    default: break;
  }
  const auto code = text::unicodeToCp437(character);
  if (!code) return DecodedInput::refused();
  return DecodedInput::keyStroke(KeyStroke::character(*code));
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminalSequences, std::chrono::milliseconds escapeDelay)
    : terminalSequences_(std::move(terminalSequences)), escapeDelay_(escapeDelay) {}

void KeyDecoder::feed(std::uint8_t byte, Clock::time_point now) {
  // Must run before lastByte_ moves, because the deadline is counted from the previous byte. With
  // a delay of 25 ms, a `[` coming 30 ms after Esc finds the Esc already decided and is a typed
  // character; after 10 ms it opens a control sequence.
  wait(now);
  lastByte_ = now;
  switch (state_) {
    case State::Ground: return feedGround(byte);
    case State::Escape: return feedEscape(byte);
    case State::ControlSequence:
    case State::SingleShift:
    case State::LinuxConsole: return feedSequence(byte);
  }
}

void KeyDecoder::wait(Clock::time_point now) {
  const auto due = deadline();
  if (!due || now < *due) return;
  switch (state_) {
    case State::Ground:
      characters_.flush();
      takeCharacters();
      break;
    case State::Escape:
      // A lone Esc; after Esc Esc, two.
      if (altFirst_) emitKey(KeyStroke::character(keycode::Esc));
      emitKey(KeyStroke::character(keycode::Esc));
      break;
    case State::ControlSequence:
    case State::SingleShift:
    case State::LinuxConsole: decoded_.push_back(DecodedInput::refused()); break;
  }
  state_ = State::Ground;
  altFirst_ = false;
  overlong_ = false;
  sequence_.clear();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  const bool holding = state_ != State::Ground || characters_.holdsPartialCharacter();
  // Each byte fed restarts the delay, so a slow sequence survives as long as no single gap reaches
  // it.
  if (!holding || !lastByte_) return std::nullopt;
  return *lastByte_ + escapeDelay_;
}

DecodedInput KeyDecoder::take() {
  // front() on an empty deque is undefined, hence the need for hasInput() first.
  const DecodedInput input = decoded_.front();
  decoded_.pop_front();
  return input;
}

void KeyDecoder::feedGround(std::uint8_t byte) {
  if (byte == Escape) {
    // Settles an unfinished character now, so that what it gives is queued ahead of whatever the
    // Esc leads to.
    characters_.flush();
    takeCharacters();
    state_ = State::Escape;
    sequence_.assign(1, static_cast<char>(Escape));
    return;
  }
  characters_.feed(byte);
  takeCharacters();
}

void KeyDecoder::feedEscape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    // altFirst_ is left as it is, so finishSequence() still knows of an Esc that came before this
    // sequence.
    sequence_.push_back(static_cast<char>(byte));
    state_ = byte == '[' ? State::ControlSequence : State::SingleShift;
    return;
  }
  if (byte == Escape && !altFirst_) {
    altFirst_ = true;  // Esc Esc: Alt with a key whose sequence follows (rxvt), or two Esc keys
    return;
  }
  const std::string twoBytes{static_cast<char>(Escape), static_cast<char>(byte)};
  const bool altFirst = std::exchange(altFirst_, false);
  state_ = State::Ground;
  sequence_.clear();
  // The first of two Escs turned out to be a key by itself; the second starts afresh with this
  // byte. `Esc Esc 5` gives Esc, then F5, and a third Esc gives one Esc and leaves two held.
  // altFirst_ is false by now, so the call nests only once.
  if (altFirst) {
    emitKey(KeyStroke::character(keycode::Esc));
    state_ = State::Escape;
    sequence_.assign(1, static_cast<char>(Escape));
    return feedEscape(byte);
  }
  // Looked up before the digit rule, so a two-byte sequence of the terminal's own wins over Alt
  // with a digit.
  for (const KeySequence& known : terminalSequences_) {
    if (known.bytes == twoBytes) return emitKey(known.key);
  }
  if (byte >= '0' && byte <= '9') return emitKey(KeyStroke::extended(scan::functionKey(byte == '0' ? 10 : byte - '0')));
  emitKey(KeyStroke::character(keycode::Esc));
  feedGround(byte);
}

void KeyDecoder::feedSequence(std::uint8_t byte) {
  const bool opening = sequence_.size() == 2;
  // `[` is itself in the range of final bytes, so this test has to come before isFinal(), or `ESC
  // [ [` would end here and the letter behind it would be typed.
  if (state_ == State::ControlSequence && opening && byte == '[') {
    sequence_.push_back(static_cast<char>(byte));
    state_ = State::LinuxConsole;
    return;
  }
  const bool takesParameters = state_ != State::LinuxConsole;
  // `$` is an intermediate byte by its range, but after a parameter, as in `ESC [ 7 $`, it ends
  // the sequence. Directly after `ESC [` it is still read as intermediate.
  const bool rxvtShift = state_ == State::ControlSequence && byte == '$' && !opening;
  if (isFinal(byte) || rxvtShift) {
    sequence_.push_back(static_cast<char>(byte));
    return finishSequence();
  }
  if (takesParameters && (isParameter(byte) || (state_ == State::ControlSequence && isIntermediate(byte)))) {
    // Read to its end whatever its length; one that runs past the longest key is no key.
    if (sequence_.size() < LongestSequence) sequence_.push_back(static_cast<char>(byte));
    else overlong_ = true;
    return;
  }
  breakSequence(byte);
}

void KeyDecoder::finishSequence() {
  // All state is reset before the lookup, so each return below leaves the decoder ready for the
  // next byte.
  const bool altFirst = std::exchange(altFirst_, false);
  const std::string sequence = std::exchange(sequence_, {});
  state_ = State::Ground;
  if (std::exchange(overlong_, false)) return decoded_.push_back(DecodedInput::refused());
  // sequence lacks the Esc that came before it, so a match in the terminal's list would give the
  // key without its Alt; keyOfSequence() takes altFirst into account.
  if (!altFirst) {
    for (const KeySequence& known : terminalSequences_) {
      if (known.bytes == sequence) return emitKey(known.key);
    }
  }
  if (const auto key = keyOfSequence(sequence, altFirst)) return emitKey(*key);
  decoded_.push_back(DecodedInput::refused());
}

// A byte that cannot stand in the sequence ends it unread; the byte counts on its own.
void KeyDecoder::breakSequence(std::uint8_t byte) {
  decoded_.push_back(DecodedInput::refused());
  state_ = State::Ground;
  altFirst_ = false;
  overlong_ = false;
  sequence_.clear();
  // The byte may itself be an Esc, which then opens a new sequence.
  feedGround(byte);
}

void KeyDecoder::takeCharacters() {
  while (characters_.hasCharacter()) {
    if (const auto input = characterInput(characters_.takeCharacter())) decoded_.push_back(*input);
  }
}

}  // namespace kornix::terminal
