#pragma once

#include <array>
#include <csignal>
#include <string>

#include "utility/utility_error.h"

namespace kornix::utility {

// While it lives, SIGTERM, SIGHUP and SIGINT no longer end the program: they ask the work under way to stop,
// which looks at `requested()` between its steps, puts back what it changed and says so. A signal that was
// ignored when it began (as under nohup) stays ignored; the actions from before come back when it ends. One at
// a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked to stop, 0 while none has.
  static int requested();

 private:
  static constexpr std::array<int, 3> Caught{SIGTERM, SIGHUP, SIGINT};
  std::array<struct sigaction, Caught.size()> previous_{};
};

// The name of a signal for the user: "SIGTERM".
const char* signalName(int signal);

// Work that a signal asked to stop, stopped.
class StoppedBySignal : public UtilityError {
 public:
  // "stopped by SIGTERM" and what became of the work.
  StoppedBySignal(int signal, const std::string& outcome = {})
      : UtilityError(std::string("stopped by ") + signalName(signal) + outcome), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Raises StoppedBySignal when a signal has asked to stop.
void stopWhenAsked();

}  // namespace kornix::utility
