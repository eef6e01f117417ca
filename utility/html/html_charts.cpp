/*
 * Builds bar charts as SVG text: an opening with the title, then a rectangle and its texts for
 * each bar, then the closing tag. Both charts first find the largest amount and scale their bars
 * by it, in a view box of fixed width. Texts are escaped as they are appended, so callers pass
 * them plain.
 */
#include "utility/html/html_charts.h"

#include <algorithm>
#include <cstdio>

#include "utility/html/html_text.h"

namespace kornix::utility {

namespace {

constexpr int Width = 480;  // of every chart's view box
constexpr std::size_t AcrossLabelCharacters = 24;
constexpr int AcrossLabelWidth = 180;
constexpr int AcrossAmountWidth = 80;
constexpr int AcrossLine = 22;
constexpr int ColumnChartHeight = 220;
constexpr int ColumnLabelsHeight = 20;
constexpr int ColumnAmountHeight = 16;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Starting from 0, it answers 0 for no bars or none above zero, and barLength then draws nothing.
double largest(const std::vector<ChartBar>& bars) {
  double most = 0;
  for (const ChartBar& bar : bars) most = std::max(most, bar.amount);
  return most;
}

// The bar's share of `room`, every bar with an amount at least a sliver.
double barLength(const ChartBar& bar, double most, double room) {
  // Also keeps a zero `most` out of the division. With `most` 200 and room 220, an amount of 50
  // gives 55, while 0.1 gives 0.11 and is raised to 1.
  if (most <= 0 || bar.amount <= 0) return 0;
  return std::max(1.0, room * bar.amount / most);
}

// The element is left open for the caller to fill and close.
std::string chartStart(const std::string& title, int height) {
  return "<svg class=\"chart\" role=\"img\" viewBox=\"0 0 " + std::to_string(Width) + " " + std::to_string(height) +
         "\" preserveAspectRatio=\"xMinYMin meet\" xmlns=\"http://www.w3.org/2000/svg\"><title>" + htmlText(title) +
         "</title>";
}

void appendBar(std::string& svg, const ChartBar& bar, double x, double y, double width, double height) {
  svg += "<rect class=\"bar\" x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
         "\" height=\"" + number(height) + "\"><title>" + htmlText(bar.label) + ": " + htmlText(bar.shown) +
         "</title></rect>";
}

void appendText(std::string& svg, const std::string& text, double x, double y, const char* anchor) {
  svg += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\">" + htmlText(text) +
         "</text>";
}

}  // namespace

std::string horizontalBarChart(const std::string& title, const std::vector<ChartBar>& bars) {
  // An empty list still gets one line, as a view box of height 0 would not be drawn.
  const int height = std::max(1, static_cast<int>(bars.size())) * AcrossLine;
  std::string svg = chartStart(title, height);
  const double most = largest(bars);
  // 480 - 180 - 80 leaves 220, so the longest bar ends at 400 and its amount follows it.
  const double room = Width - AcrossLabelWidth - AcrossAmountWidth;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& bar = bars[i];
    const double top = static_cast<double>(i) * AcrossLine;
    const double length = barLength(bar, most, room);
    appendText(svg, shortenedText(bar.label, AcrossLabelCharacters), AcrossLabelWidth - 6, top + 15, "end");
    appendBar(svg, bar, AcrossLabelWidth, top + 3, length, AcrossLine - 6);
    appendText(svg, bar.shown, AcrossLabelWidth + length + 4, top + 15, "start");
  }
  return svg + "</svg>";
}

std::string columnChart(const std::string& title, const std::vector<ChartBar>& bars) {
  std::string svg = chartStart(title, ColumnChartHeight);
  const double most = largest(bars);
  // Twelve bars give slots of 40: a column of 28 with 6 free at each side.
  const double slot = static_cast<double>(Width) / static_cast<double>(std::max<std::size_t>(1, bars.size()));
  const double room = ColumnChartHeight - ColumnLabelsHeight - ColumnAmountHeight;
  const double base = ColumnChartHeight - ColumnLabelsHeight;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& bar = bars[i];
    const double left = static_cast<double>(i) * slot;
    const double length = barLength(bar, most, room);
    // SVG's y grows downwards, so a column starts at its top, `base - length`.
    appendBar(svg, bar, left + slot * 0.15, base - length, slot * 0.7, length);
    appendText(svg, bar.shown, left + slot / 2, base - length - 4, "middle");
    appendText(svg, bar.label, left + slot / 2, ColumnChartHeight - 5, "middle");
  }
  return svg + "</svg>";
}

}  // namespace kornix::utility
