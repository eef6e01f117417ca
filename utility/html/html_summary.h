#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kornix::utility {

// What the summary at the top of the web page shows about the entries in use: their count and total value, the
// entries by decade of YEAR (where the level has the field), the value by director and the ten most valuable
// tapes, drawn as charts.
class CollectionSummary {
 public:
  // The headings of the charts name the fields by the catalogue's labels (UTF-8).
  CollectionSummary(std::string directorLabel, std::string yearLabel);

  // An entry's title, director and year as the page shows them (UTF-8, blanks around them dropped; the year
  // empty where the level has none), its value as the totals read it. In entry order.
  void add(std::string_view title, std::string_view director, std::string_view year, double value);

  std::uint64_t entries() const { return entries_; }
  double totalValue() const { return totalValue_; }

  // The charts as figures with visible captions: nothing for a catalogue without entries.
  std::string figures() const;

  static constexpr std::size_t Ranked = 10;  // directors and tapes shown

 private:
  struct Tape {
    std::string title;
    double value;
  };

  std::string decadeFigure() const;
  std::string directorFigure() const;
  std::string tapeFigure() const;

  std::string directorLabel_;
  std::string yearLabel_;
  std::uint64_t entries_ = 0;
  double totalValue_ = 0;
  std::map<int, std::uint64_t> entriesByDecade_;
  std::uint64_t withoutYear_ = 0;
  std::unordered_map<std::string, double> valueByDirector_;
  std::vector<Tape> mostValuable_;  // the highest values so far, highest first, the earlier entry first on a tie
};

// The year a YEAR field gives: four digits opening it, not followed by another digit ("1994", "1994?"), or
// nothing (a blank, "94", "n/a").
std::optional<int> yearOf(std::string_view text);

}  // namespace kornix::utility
