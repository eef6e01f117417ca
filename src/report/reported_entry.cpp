/*
 * Picks the report shape for a catalogue level and fills the layouts' fixed-width columns.
 */
#include "report/reported_entry.h"

#include "catalog/level.h"

namespace kornix::report {

LayoutLevel layoutLevel(int level) {
  if (catalog::usesThirdFile(level)) return LayoutLevel::Professional;
  if (catalog::usesSecondFile(level)) return LayoutLevel::Advanced;
  return LayoutLevel::Collector;
}

void appendLeading(std::string& line, const ReportedEntry& entry, catalog::Field field, std::size_t width) {
  const std::string_view text = std::string_view(entry.text(field)).substr(0, width);
  line += text;
  // The cut above keeps this count from wrapping below zero: 3 characters in width 5 get 2 blanks.
  line.append(width - text.size(), ' ');
}

}  // namespace kornix::report
