#pragma once

#include <chrono>
#include <filesystem>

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

}  // namespace kornix::bench
