#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kornix::testing {

// How a piece of work run in a process of its own ended.
struct IsolatedOutcome {
  enum class End { Sound, Problems, Failed, Signalled, TimedOut };
  End end = End::Sound;
  int code = 0;        // the exit status, or the signal
  std::string report;  // what the work answered (its problems), or why it failed

  bool sound() const { return end == End::Sound; }
  // One line on how it ended: "problems", "exit status 1 (a sanitizer's report)", "signal 11", "no end within 60 s".
  std::string summary() const;
};

// Runs `work` in a child process, so that a crash, a sanitizer's report or a hang ends only the child: the
// child answers the text `work` returns (empty: sound; else its problems) or, when it throws, what it threw.
// A child still running after `limit` is killed. With `quiet` the child's standard output and error go
// nowhere (for the many runs of a shrinking).
IsolatedOutcome runIsolated(const std::function<std::string()>& work, std::chrono::seconds limit, bool quiet);

}  // namespace kornix::testing
