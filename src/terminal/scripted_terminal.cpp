/*
 * Plays a parsed key script as the keyboard and records screens as text. Keys and dump marks share
 * one queue that is used up from the front: a wait first takes the dumps at its head, then the key
 * behind them, while a busy poll does so just for a key typed ahead. A dump is rendered, written
 * to the screen file while that is open, and then kept in memory.
 */
#include "terminal/scripted_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/descriptor_write.h"
#include "terminal/screen_text.h"

namespace kornix::terminal {

namespace {

const std::string DumpEnd = std::string(80, '=') + '\n';

std::string readAll(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ScriptedTerminal::ScriptedTerminal(std::vector<ScriptItem> script, std::optional<std::filesystem::path> screenFile)
    : script_(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end())),
      screenFilePath_(std::move(screenFile)) {
  if (!screenFilePath_) return;
  int descriptor = -1;
  // A signal may interrupt open before it has done anything; that is no failure, so it is tried
  // again.
  do {
    descriptor = ::open(screenFilePath_->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    throw std::runtime_error("cannot create the screen file " + screenFilePath_->string() + ": " +
                             std::strerror(errno));
  }
  // The move assignment swaps, so the temporary ends up with -1 and its destructor closes nothing.
  screenFile_ = ScreenFile(descriptor);
}

void ScriptedTerminal::ScreenFile::close() {
  // The member is -1 before the descriptor is closed, so a second call, such as the destructor's
  // after a failed write, does nothing.
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

// A dump waits for the program to wait for a key, as a person looks at the screen before typing. Only a key
// typed ahead behind it brings it forward to a busy poll: the screen of the busy program is what was looked at.
std::optional<KeyStroke> ScriptedTerminal::pollBusy(const Screen& screen) {
  // Looks past the dumps without removing them: for a dump followed by a key not typed ahead, both
  // stay queued for the next wait.
  const auto key = std::find_if(script_.begin(), script_.end(), [](const ScriptItem& item) { return !item.isDump(); });
  if (key == script_.end() || !key->ahead) return std::nullopt;
  takeDumps(screen);
  return nextKey();
}

std::optional<KeyStroke> ScriptedTerminal::pollIdle(const Screen& screen) { return waitKey(screen); }

KeyStroke ScriptedTerminal::waitKey(const Screen& screen) {
  takeDumps(screen);
  // Dumps at the end of the script have been taken by now, so they are recorded before the throw.
  if (script_.empty()) throw InputExhausted{};
  return nextKey();
}

void ScriptedTerminal::finish(const Screen& screen) { dump(screen); }

std::size_t ScriptedTerminal::keysLeft() const {
  return static_cast<std::size_t>(
      std::count_if(script_.begin(), script_.end(), [](const ScriptItem& item) { return !item.isDump(); }));
}

void ScriptedTerminal::takeDumps(const Screen& screen) {
  while (!script_.empty() && script_.front().isDump()) {
    // Removed before it is written: if dump throws, the same mark is not met again by a later
    // call.
    script_.pop_front();
    dump(screen);
  }
}

void ScriptedTerminal::dump(const Screen& screen) {
  std::string text = renderScreenText(screen) + DumpEnd;
  if (screenFile_.isOpen()) {
    if (const int failure = platform::writeAll(screenFile_.descriptor(), text)) {
      // With the file closed, a later dump, such as the one finish takes, goes to memory alone and
      // does not throw for this file again. The reason is already held in failure, so closing
      // cannot change it.
      screenFile_.close();
      throw std::runtime_error("cannot write the screen file " + screenFilePath_->string() + ": " +
                               std::strerror(failure));
    }
  }
  dumps_.push_back(std::move(text));
}

// The front must be a key: callers run takeDumps first and know that the queue is not empty.
KeyStroke ScriptedTerminal::nextKey() {
  const KeyStroke key = script_.front().key;
  script_.pop_front();
  return key;
}

std::unique_ptr<ScriptedTerminal> openScriptedTerminal(const std::string& keyFile,
                                                       std::optional<std::filesystem::path> screenFile) {
  std::string text;
  if (keyFile == "-") {
    text = readAll(std::cin);
  } else {
    std::ifstream in(keyFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the key file " + keyFile);
    text = readAll(in);
  }
  return std::make_unique<ScriptedTerminal>(parseKeyScript(text), std::move(screenFile));
}

}  // namespace kornix::terminal
