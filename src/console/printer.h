#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kornix::console {

// The line printer. The destination comes from the command line: a file or device to append to, or
// "|program arguments..." to pipe to a program started without a shell; without one, each job goes to the
// system's print queue through `lp` when it exists. Each report or printed entry is one job.
// A destination that cannot be opened or fails raises PlatformError 25 (device fault). A destination that runs
// out of space is out of paper (27): the out-of-paper handler is called (it asks the user to load paper) and
// the write is tried again.
class Printer {
 public:
  explicit Printer(std::optional<std::string> destination = std::nullopt);
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer();

  void setOutOfPaperHandler(std::function<void()> handler) { outOfPaper_ = std::move(handler); }

  // Lines are collected per job; a job is opened by its first write and sent by endJob().
  void write(std::string_view text);
  void writeLine(std::string_view text = {});
  void endJob();

 private:
  void send(std::string_view bytes);

  std::optional<std::string> destination_;
  std::function<void()> outOfPaper_;
  int fd_ = -1;        // open job
  int childPid_ = -1;  // program fed by the job, when piping
};

}  // namespace kornix::console
