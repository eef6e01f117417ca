/*
 * Feeds the program keys from two queues and, when those yield nothing, from the terminal. Raw
 * terminal keys pass through deliver, which may queue a second key for a later call.
 */
#include "terminal/console.h"

namespace kornix::terminal {

namespace {

std::optional<KeyStroke> takeFrom(std::deque<KeyStroke>& queue) {
  if (queue.empty()) return std::nullopt;
  const KeyStroke key = queue.front();
  queue.pop_front();
  return key;
}

}  // namespace

std::optional<KeyStroke> Console::pollKey() {
  if (auto key = takePending()) return key;
  return deliver(terminal_.pollBusy(screen_));
}

std::optional<KeyStroke> Console::pollTypedAhead() {
  // Checked before the queues, so a request to end wins over keys already waiting.
  if (terminal_.endingSignal() != 0) throw InputExhausted{};
  return pollKey();
}

std::optional<KeyStroke> Console::pollNewlyTyped() {
  if (terminal_.endingSignal() != 0) throw InputExhausted{};
  // Skips kept_, or a key the caller had just put back would return at once and hide newer ones.
  if (auto key = takeFrom(pending_)) return key;
  return deliver(terminal_.pollBusy(screen_));
}

std::optional<KeyStroke> Console::pollKeyIdle() {
  if (auto key = takePending()) return key;
  return deliver(terminal_.pollIdle(screen_));
}

KeyStroke Console::waitKey() {
  if (auto key = takePending()) return *key;
  return *deliver(terminal_.waitKey(screen_));
}

std::string Console::readLine(std::size_t longest) {
  std::string line;
  for (;;) {
    const KeyStroke key = waitKey();
    if (key.isExtended()) continue;
    if (key.is(keycode::Enter)) break;
    if (key.is(keycode::Backspace)) {
      if (!line.empty()) {
        line.pop_back();
        screen_.eraseBack();
      }
      continue;
    }
    // Enter and Backspace are handled above, so they still work on a full line.
    if (line.size() >= longest) {
      bell();
      continue;
    }
    line.push_back(static_cast<char>(key.code));
    screen_.write(std::string_view(&line.back(), 1));
  }
  screen_.newLine();
  return line;
}

void Console::bell() {
  ++bells_;
  terminal_.bell();
}

std::optional<KeyStroke> Console::takePending() {
  if (auto key = takeFrom(kept_)) return key;
  return takeFrom(pending_);
}

std::optional<KeyStroke> Console::deliver(std::optional<KeyStroke> raw) {
  if (!raw || !functionKeyCodes_ || !raw->isExtended()) return raw;
  // Scan 61 gives 61 - 59 + 1 = 3, so F3 delivers code 171.
  if (raw->scan >= scan::F1 && raw->scan < scan::F10) {
    return KeyStroke::functionKeyWithCode(raw->scan - scan::F1 + 1);
  }
  if (raw->scan == scan::F10) {
    // Queued in pending_, not kept_, so pollNewlyTyped also finds the Enter after Esc.
    pending_.push_back(KeyStroke::character(keycode::Enter));
    return KeyStroke::character(keycode::Esc);
  }
  return raw;
}

}  // namespace kornix::terminal
