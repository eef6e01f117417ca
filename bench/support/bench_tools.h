#pragma once

#include <chrono>
#include <filesystem>

namespace kornix::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// Ends the benchmark with a message on standard error when `ok` is false.
void require(bool ok, const char* what);

// Sorts `input` into `output` with GNU sort, one thread and byte order (LC_ALL=C); answers the seconds it took.
double gnuSortSeconds(const std::filesystem::path& input, const std::filesystem::path& output);

}  // namespace kornix::bench
