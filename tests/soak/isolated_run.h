#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kornix::testing {

// How a piece of work run in a process of its own ended.
struct IsolatedOutcome {
  enum class End { Answered, Threw, Failed, Signalled, TimedOut };
  End end = End::Answered;
  int code = 0;        // the exit status, or the signal
  std::string report;  // what the work answered, or what it threw

  bool answered() const { return end == End::Answered; }
  // One line on how it ended: "answered", "threw", "exit status 1 (a sanitizer's report)", "signal 11", ...
  std::string summary() const;
};

// Runs `work` in a child process, so that a crash, a sanitizer's report or a hang ends only the child: the
// child answers the text `work` returns or, when it throws, what it threw. A child still running after
// `limit` is killed. With `quiet` the child's standard output and error go nowhere (for the many runs of a
// shrinking).
IsolatedOutcome runIsolated(const std::function<std::string()>& work, std::chrono::seconds limit, bool quiet);

}  // namespace kornix::testing
