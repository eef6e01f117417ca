#include "report/reported_entry.h"

#include "catalog/level.h"

namespace kornix::report {

LayoutLevel layoutLevel(int level) {
  if (catalog::usesThirdFile(level)) return LayoutLevel::Professional;
  if (catalog::usesSecondFile(level)) return LayoutLevel::Advanced;
  return LayoutLevel::Collector;
}

std::string leadingText(const ReportedEntry& entry, catalog::Field field, std::size_t width) {
  std::string text = entry.text(field).substr(0, width);
  text.resize(width, ' ');
  return text;
}

}  // namespace kornix::report
