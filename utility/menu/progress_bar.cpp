/*
 * Draws a bar that rewrites its own line through a carriage return. Drawing is skipped unless the
 * percentage changed, so callers may report every step cheaply.
 */
#include "utility/menu/progress_bar.h"

#include <unistd.h>

#include <algorithm>

namespace kornix::utility {

namespace {
constexpr int BarWidth = 40;
}

ProgressBar::ProgressBar(std::string label, std::uint64_t threshold, std::FILE* out)
    : label_(std::move(label)), threshold_(threshold), out_(out), onTerminal_(::isatty(::fileno(out)) == 1) {}

ProgressBar::~ProgressBar() {
  // Only a bar that was drawn has a line to end.
  if (drawn_) std::fputc('\n', out_);
}

std::string ProgressBar::render(const std::string& label, std::uint64_t done, std::uint64_t total) {
  const std::uint64_t shown = std::min(done, total);
  // Rounds down: 1 of 3 gives 33 percent and 33 * 40 / 100 = 13 marks. `done` is capped at
  // `total`, so the blanks never get a negative count.
  const int percent = total == 0 ? 100 : static_cast<int>(shown * 100 / total);
  const int filled = percent * BarWidth / 100;
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", percent);
  return label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(BarWidth - filled), ' ') + "] " + number;
}

void ProgressBar::show(std::uint64_t done, std::uint64_t total) {
  if (!onTerminal_ || total < threshold_) return;
  const int percent = total == 0 ? 100 : static_cast<int>(std::min(done, total) * 100 / total);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  std::fprintf(out_, "\r%s", render(label_, done, total).c_str());
  std::fflush(out_);
  drawn_ = true;
}

}  // namespace kornix::utility
