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

// Sorts `input` into `output` with GNU sort, one thread and byte order (LC_ALL=C); answers the seconds it took.
double gnuSortSeconds(const std::filesystem::path& input, const std::filesystem::path& output);

// Runs a program (found on PATH) in `directory`, its standard input from `input` (or /dev/null), its standard
// output thrown away; it must succeed. Answers its wall time, from the start of the process to its end.
double programSeconds(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                      const std::filesystem::path& input = "/dev/null");

}  // namespace kornix::bench
