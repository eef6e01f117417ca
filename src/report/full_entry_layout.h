#pragma once

#include <string>
#include <vector>

#include "report/reported_entry.h"

namespace kornix::report {

// `FullEntryLayout`, printer form: the lines of one entry, several per entry, closed by the hyphen line: 6 lines
// at COLLECTOR, 13 at ADVANCED, 19 at PROFESSIONAL.
std::vector<std::string> fullEntryPrinterLines(const ReportedEntry& entry);

}  // namespace kornix::report
