#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pane_capture.h"

namespace kornix::e2e {

// A command running in a detached tmux session on a server of its own, in a pane of the given size with
// TERM=tmux-256color and a UTF-8 locale, started in a fresh empty directory. The pane stays readable after the
// command has ended. The server and the directory go when the session does.
class TmuxSession {
 public:
  static constexpr auto DefaultTimeout = std::chrono::seconds(5);

  explicit TmuxSession(const std::vector<std::string>& command, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  int pid() const { return pid_; }
  // Where the command runs.
  const std::filesystem::path& directory() const { return workDirectory_; }

  // Keys by tmux's names: "Up", "Down", "PPage", "NPage", "IC", "DC", "Enter", "Escape", "F1" ... "F10".
  void sendKeys(std::initializer_list<std::string_view> keys);
  // Text typed as it is, character by character.
  void type(std::string_view text);
  // Bytes as a terminal sends them (an escape sequence, a Latin-1 byte), whatever tmux makes of its own keys.
  void sendBytes(std::string_view bytes);

  // From now on, everything the command writes to the terminal is appended to `file` as it is sent.
  void logOutputTo(const std::filesystem::path& file);

  PaneCapture capture() const;
  // Waits until the pane shows the text somewhere, polling every 20 ms.
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout) const;
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = DefaultTimeout) const;
  struct Ending {
    int status = 0;  // the exit status when the command ended on its own
    int signal = 0;  // the signal that ended it, or 0
  };
  // How the command ended, or nothing when it still runs after the timeout.
  std::optional<Ending> waitForExit(std::chrono::milliseconds timeout = DefaultTimeout) const;
  void resize(int columns, int rows);

  // A tmux format expanded for the pane, such as "#{pane_width}x#{pane_height}" or "#{alternate_on}".
  std::string query(std::string_view format) const;

 private:
  std::string tmux(std::vector<std::string> arguments) const;

  std::filesystem::path root_;
  std::filesystem::path workDirectory_;
  std::filesystem::path socket_;
  std::filesystem::path configuration_;
  int columns_;
  int pid_ = 0;  // of the command
};

}  // namespace kornix::e2e
