#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "terminal/key_script.h"
#include "terminal/terminal.h"

namespace kornix::terminal {

// A terminal without a terminal: keys come from a parsed key script, screens go to text. A dump (the script's
// {dump}, and the last screen at finish) is the page shown as 25 lines followed by a line of 80 "=". Dumps are
// kept in memory and, when a screen file is named, appended to it as they are taken. A screen file that cannot be
// written is reported once (std::runtime_error naming the file and the system's reason) and written no more, so
// the program can end cleanly after it.
class ScriptedTerminal final : public Terminal {
 public:
  // The screen file is created (or emptied) at once, as a shell's redirection would; failing that throws
  // std::runtime_error.
  explicit ScriptedTerminal(std::vector<ScriptItem> script,
                            std::optional<std::filesystem::path> screenFile = std::nullopt);

  // Only a key typed ahead comes while the program is busy.
  std::optional<KeyStroke> pollBusy(const Screen& screen) override;
  // Any key comes when the program waits; at the end of the script these throw InputExhausted.
  std::optional<KeyStroke> pollIdle(const Screen& screen) override;
  KeyStroke waitKey(const Screen& screen) override;
  void finish(const Screen& screen) override;

  const std::vector<std::string>& dumps() const { return dumps_; }
  std::size_t keysLeft() const;

 private:
  void takeDumps(const Screen& screen);
  void dump(const Screen& screen);
  KeyStroke nextKey();

  std::deque<ScriptItem> script_;
  std::vector<std::string> dumps_;
  // The screen file's descriptor, closed with the terminal or at its first failure; -1 when there is none.
  class ScreenFile {
   public:
    ScreenFile() = default;
    explicit ScreenFile(int descriptor) : descriptor_(descriptor) {}
    ScreenFile(ScreenFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    ScreenFile& operator=(ScreenFile&& other) noexcept {
      std::swap(descriptor_, other.descriptor_);
      return *this;
    }
    ~ScreenFile() { close(); }
    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    void close();

   private:
    int descriptor_ = -1;
  };

  ScreenFile screenFile_;
  std::optional<std::filesystem::path> screenFilePath_;
};

// Reads and parses a key file ("-" is standard input). Throws std::runtime_error when the file cannot be read
// and KeyScriptError when it is not a valid script.
std::unique_ptr<ScriptedTerminal> openScriptedTerminal(const std::string& keyFile,
                                                       std::optional<std::filesystem::path> screenFile);

}  // namespace kornix::terminal
