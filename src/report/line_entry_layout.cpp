#include "report/line_entry_layout.h"

namespace kornix::report {

std::string lineEntryLine(const ReportedEntry& entry) {
  return leadingText(entry, catalog::Field::Title, 30) + " - " + leadingText(entry, catalog::Field::Stars, 30) +
         "  " + entry.text(catalog::Field::CatalogNo);
}

}  // namespace kornix::report
