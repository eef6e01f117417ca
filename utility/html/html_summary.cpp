/*
 * Gathers a collection's figures one entry at a time and turns them into HTML figures with charts.
 * `add` keeps running totals, a count for each decade, a value for each director and a short
 * ranked list, so the entries themselves need not be kept. `figures` only reads that state, so it
 * shows just what was added before it is called. An empty year label turns off both the counting
 * by decade and its figure.
 */
#include "utility/html/html_summary.h"

#include <algorithm>
#include <utility>

#include "utility/html/html_charts.h"
#include "utility/html/html_text.h"

namespace kornix::utility {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Caption and note are escaped here, but `chart` goes in as it stands and must already be markup.
std::string figure(const std::string& caption, const std::string& chart, const std::string& note = "") {
  std::string html = "<figure><figcaption>" + htmlText(caption) + "</figcaption>" + chart;
  if (!note.empty()) html += "<p class=\"note\">" + htmlText(note) + "</p>";
  return html + "</figure>\n";
}

std::string countText(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Only the start of the text counts: "1994?" gives 1994, while "199" and "19945" give nothing.
std::optional<int> yearOf(std::string_view text) {
  if (text.size() < 4 || !std::all_of(text.begin(), text.begin() + 4, isDigit)) return std::nullopt;
  if (text.size() > 4 && isDigit(text[4])) return std::nullopt;
  return (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

CollectionSummary::CollectionSummary(std::string directorLabel, std::string yearLabel)
    : directorLabel_(std::move(directorLabel)), yearLabel_(std::move(yearLabel)) {}

void CollectionSummary::add(std::string_view title, std::string_view director, std::string_view year, double value) {
  ++entries_;
  totalValue_ += value;
  if (!yearLabel_.empty()) {
    if (const auto read = yearOf(year)) {
      // Integer division drops the last digit: 1994 / 10 * 10 is 1990.
      ++entriesByDecade_[*read / 10 * 10];
    } else {
      ++withoutYear_;
    }
  }
  // Done before the value is tested, so a director whose entries have no value still counts in the
  // figure's note.
  if (!director.empty()) valueByDirector_[std::string(director)] += value;
  if (value <= 0) return;
  // The list runs from the highest value down. Stopping at the first strictly smaller one puts an
  // equal value after those already there, so the earlier entry keeps its place.
  const auto place = std::ranges::find_if(mostValuable_, [value](const Tape& tape) { return tape.value < value; });
  if (place == mostValuable_.end() && mostValuable_.size() == Ranked) return;
  mostValuable_.insert(place, Tape{std::string(title), value});
  if (mostValuable_.size() > Ranked) mostValuable_.pop_back();
}

std::string CollectionSummary::figures() const {
  if (entries_ == 0) return "";
  return decadeFigure() + directorFigure() + tapeFigure();
}

std::string CollectionSummary::decadeFigure() const {
  if (yearLabel_.empty()) return "";
  const std::string caption = "Entries by decade of " + yearLabel_;
  const std::string unread = withoutYear_ == 0 ? "" : countText(withoutYear_, "entry has", "entries have") +
                                                          " no year of four digits.";
  // Without a decade there is no first or last element for the code below to read.
  if (entriesByDecade_.empty()) return figure(caption, "", unread);
  std::vector<ChartBar> bars;
  // Every decade from the first to the last, so that a gap in the collection shows as one.
  const int first = entriesByDecade_.begin()->first;
  const int last = entriesByDecade_.rbegin()->first;
  for (int decade = first; decade <= last; decade += 10) {
    // Looked up without inserting: 1970 and 1990 alone give the 1980s a bar of 0.
    const auto found = entriesByDecade_.find(decade);
    const std::uint64_t count = found == entriesByDecade_.end() ? 0 : found->second;
    bars.push_back({std::to_string(decade) + "s", static_cast<double>(count), std::to_string(count)});
  }
  // Decades beyond those a chart can label side by side are drawn across instead.
  constexpr std::size_t ColumnsAtMost = 12;
  // 1900s to 2010s are 12 bars and stand as columns; from the 1890s they are 13 and lie across.
  const std::string chart =
      bars.size() <= ColumnsAtMost ? columnChart(caption, bars) : horizontalBarChart(caption, bars);
  return figure(caption, chart, unread);
}

std::string CollectionSummary::directorFigure() const {
  std::vector<std::pair<std::string, double>> directors(valueByDirector_.begin(), valueByDirector_.end());
  // Equal values go by name, so the order is fully settled although partial_sort is not stable.
  const auto shownFirst = [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  const auto ranked = directors.begin() + static_cast<std::ptrdiff_t>(std::min(Ranked, directors.size()));
  std::partial_sort(directors.begin(), ranked, directors.end(), shownFirst);
  std::vector<ChartBar> bars;
  for (auto director = directors.begin(); director != ranked; ++director) {
    const auto& [name, value] = *director;
    // Values only fall from here, so no later director has one to show.
    if (value <= 0) break;
    bars.push_back({name, value, moneyText(value)});
  }
  const std::string caption = "Value by " + directorLabel_;
  if (bars.empty()) return figure(caption, "", "No entry with a " + directorLabel_ + " has a value.");
  // The note appears when directors are left out, by rank or for want of value: two bars from
  // three directors read "The 2 highest of 3."
  return figure(caption, horizontalBarChart(caption, bars),
                directors.size() > bars.size() ? "The " + std::to_string(bars.size()) + " highest of " +
                                                     std::to_string(directors.size()) + "."
                                               : "");
}

// Needs no sorting, as `add` keeps the list in order.
std::string CollectionSummary::tapeFigure() const {
  const std::string caption = "The " + std::to_string(Ranked) + " most valuable tapes";
  if (mostValuable_.empty()) return figure(caption, "", "No entry has a value.");
  std::vector<ChartBar> bars;
  for (const Tape& tape : mostValuable_) {
    bars.push_back({tape.title.empty() ? "(untitled)" : tape.title, tape.value, moneyText(tape.value)});
  }
  return figure(caption, horizontalBarChart(caption, bars));
}

}  // namespace kornix::utility
