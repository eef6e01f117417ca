#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kornix::bench {

// A program's run as a process of its own: its wall time and its peak resident set.
struct Run {
  double seconds = 0;
  long peakKilobytes = 0;
};

// The directory the benchmark programs were built in, which holds kornix and kornix-utility.
std::filesystem::path buildDirectory();

// Runs `arguments` (the program first: a path, or a name looked up in PATH) in `directory`, its input read from
// `input` and its output thrown away; ends the benchmark unless it exits with 0. The system counts into a
// program's peak the benchmark's own peak before the program replaced it, so a benchmark that measures peaks
// keeps its own memory small (`ownPeakKilobytes`).
Run runProgram(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
               const std::filesystem::path& input = "/dev/null");

// The peak resident set of the benchmark itself so far.
long ownPeakKilobytes();

// kornix on the scripted backend with `keys` in `directory`; the screen shown at its end must hold `expected`.
Run runKornix(const std::filesystem::path& directory, const std::string& keys, const std::string& expected);

// kornix-utility with `arguments` in `directory`.
Run runUtility(const std::filesystem::path& directory, const std::vector<std::string>& arguments);

std::string fileText(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace kornix::bench
