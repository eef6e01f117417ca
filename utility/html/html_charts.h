#pragma once

#include <string>
#include <vector>

namespace kornix::utility {

// A bar of a chart: its label and amount, and the amount as the chart writes it beside the bar (UTF-8).
struct ChartBar {
  std::string label;
  double amount = 0;
  std::string shown;
};

// Charts drawn as inline SVG for the web page, each an image named by `title` for screen readers, its bars
// scaled to the largest amount, every text escaped. Labels too long for their place are shortened, the whole
// label kept as the bar's tooltip.

// Bars across, one a line, labels at their left: for ranked amounts.
std::string horizontalBarChart(const std::string& title, const std::vector<ChartBar>& bars);
// Bars upright side by side, labels beneath: for amounts along a scale.
std::string columnChart(const std::string& title, const std::vector<ChartBar>& bars);

}  // namespace kornix::utility
