#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kornix::platform {

// A program started without a shell that reads what is written to it on its standard input, its own output
// discarded. No wait for it is without a way out: while the program neither takes what is written nor ends,
// `keepWaiting` is asked every few tens of milliseconds, and false gives the wait up. A program that is given
// up, or still runs when this object goes, is ended: asked with SIGTERM, killed after a short grace.
class PipedProgram {
 public:
  using KeepWaiting = std::function<bool()>;

  // How an operation came out.
  struct Outcome {
    int error = 0;         // the errno of a failed call, 0 when none failed
    bool givenUp = false;  // keepWaiting gave the wait up
    int waitStatus = 0;    // how the program ended (finish() only), as waitpid tells it
  };

  PipedProgram() = default;
  PipedProgram(PipedProgram&& other) noexcept;
  PipedProgram& operator=(PipedProgram&& other) noexcept;
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;
  ~PipedProgram() { end(); }

  // Starts the program (a name without "/" found in PATH's absolute directories only) with only the standard
  // descriptors, no signal blocked and SIGPIPE and SIGXFSZ at their defaults;
  // answers 0 or the errno that kept it from starting (ENOENT: no such program).
  int start(const std::vector<std::string>& arguments);
  bool running() const { return pid_ > 0; }

  // Writes all of `bytes` to the program's input.
  Outcome write(std::string_view bytes, const KeepWaiting& keepWaiting);
  // Closes the program's input and waits for it to end.
  Outcome finish(const KeepWaiting& keepWaiting);
  // Ends the program now, if it runs.
  void end();

 private:
  void closeInput();

  int input_ = -1;
  int pid_ = -1;
};

// How a program ended, in words: "exit status 1", "ended by signal: Terminated".
std::string describeWaitStatus(int waitStatus);

}  // namespace kornix::platform
