/*
 * Puts an entry on a single line: 30 + 3 + 30 + 2 leaves 14 of the reserved 79 characters for the
 * catalogue number.
 */
#include "report/line_entry_layout.h"

namespace kornix::report {

std::string lineEntryLine(const ReportedEntry& entry) {
  std::string line;
  line.reserve(79);
  appendLeading(line, entry, catalog::Field::Title, 30);
  line += " - ";
  appendLeading(line, entry, catalog::Field::Stars, 30);
  line += "  ";
  line += entry.text(catalog::Field::CatalogNo);
  return line;
}

}  // namespace kornix::report
