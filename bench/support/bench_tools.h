#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kornix::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// Ends the benchmark with a message on standard error when `ok` is false.
void require(bool ok, const char* what);

// The run of `measure` (a value with its `seconds`) that took the least time of `repeats`.
template <typename Measure>
auto fastestOf(int repeats, Measure measure) {
  auto fastest = measure();
  for (int repeat = 1; repeat < repeats; ++repeat) {
    const auto next = measure();
    if (next.seconds < fastest.seconds) fastest = next;
  }
  return fastest;
}

// Sorts `input` into `output` with GNU sort, one thread and byte order (LC_ALL=C); answers the seconds it took.
double gnuSortSeconds(const std::filesystem::path& input, const std::filesystem::path& output);

// Runs a program (found on PATH) in `directory`, its standard input from `input` (or /dev/null), its standard
// output thrown away; it must succeed. Answers its wall time, from the start of the process to its end.
double programSeconds(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                      const std::filesystem::path& input = "/dev/null");

}  // namespace kornix::bench
