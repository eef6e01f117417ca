#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/piped_program.h"
#include "platform/platform_error.h"

namespace kornix::platform {

// The line printer. The destination comes from the command line: a file or device to append to, or
// "|program arguments..." to pipe to a program started without a shell (the arguments split at blanks);
// without one, each job goes to the system's print queue through `lp` when it exists. Each report or printed
// entry is one job. A program's own output is discarded, as it has no place on the screen.
// A destination that cannot be opened or fails, or a program that cannot be started or ends unsuccessfully,
// raises PlatformError 25 (device fault) and abandons the job; the error names the destination and the
// system's reason, and advises where the jobs go and how to change that. A destination that runs out of space
// is out of paper: the out-of-paper handler is called (it asks the user to load paper) and the write is tried
// again; without a handler, PlatformError 27 is raised. While a program, a device or a FIFO holds the printer
// (a FIFO nobody reads yet, one that takes nothing, a program that has not ended at the end of a job) the wait
// handler is asked every few tens of milliseconds: false gives the printing up as a device fault. A job given up, failed or interrupted by an
// exception of a handler ends its program: SIGTERM, then SIGKILL after a short grace.
// The program writes code page 437 text. The print queue's text filter reads UTF-8, so a job for `lp` goes as
// UTF-8 (ASCII, line ends and form feeds unchanged); a file, device or program gets the code page 437 bytes,
// as a PC printer did, unless UTF-8 is asked for.
class Printer {
 public:
  explicit Printer(std::optional<std::string> destination = std::nullopt, bool utf8 = false);
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer();

  // Called when the destination runs out of space (the error says which and why): asks for paper and answers
  // whether to try the write again; false abandons the job as a device fault (25).
  void setOutOfPaperHandler(std::function<bool(const PlatformError&)> handler) { outOfPaper_ = std::move(handler); }
  // Called while a printing program holds the printer: true waits on, false gives the printing up.
  void setWaitHandler(std::function<bool()> handler) { keepWaiting_ = std::move(handler); }

  // A job opens its destination at its first write; what is written reaches the destination in blocks and,
  // at the latest, at endJob(), which closes the destination (and waits for the program). A job without
  // writes sends nothing. A job not ended when the printer goes is abandoned.
  void write(std::string_view text);
  void writeLine(std::string_view text = {});
  void endJob();

 private:
  template <typename Step>
  void abandoningOnFailure(Step step);
  void startJob();
  void startProgram(const std::vector<std::string>& arguments);
  void send(std::string_view bytes);
  void sendToFile(std::string_view bytes);
  void sendToProgram(std::string_view bytes);
  void waitForProgram();
  bool keepWaiting() const { return !keepWaiting_ || keepWaiting_(); }
  void abandonJob();
  std::string destinationName() const;
  [[noreturn]] void fail(int systemError);
  [[noreturn]] void fail(const std::string& reason);
  [[noreturn]] void fail(const PlatformError& error);

  std::optional<std::string> destination_;
  bool utf8_;
  std::function<bool(const PlatformError&)> outOfPaper_;
  std::function<bool()> keepWaiting_;
  std::string pending_;
  int fd_ = -1;          // open job to a file or device
  PipedProgram program_;   // open job to a program
};

}  // namespace kornix::platform
