#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kornix::utility {

// A progress bar on standard error, for work of `done` of `total` steps, drawn only when standard error is a
// terminal and the work is large (at least `threshold` steps). Ends its line when it is finished or destroyed.
class ProgressBar {
 public:
  ProgressBar(std::string label, std::uint64_t threshold, std::FILE* out = stderr);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void show(std::uint64_t done, std::uint64_t total);

  // The bar as drawn for a fraction, without the carriage return: "LABEL [#####     ]  50%".
  static std::string render(const std::string& label, std::uint64_t done, std::uint64_t total);

 private:
  std::string label_;
  std::uint64_t threshold_;
  std::FILE* out_;
  bool onTerminal_;
  bool drawn_ = false;
  int lastPercent_ = -1;
};

}  // namespace kornix::utility
