#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/reported_entry.h"

namespace kornix::report {

// `FullEntryLayout`: the lines of one entry, several per entry, closed by the hyphen line: 6 lines at
// COLLECTOR, 13 at ADVANCED, 19 at PROFESSIONAL. The printer and the file forms differ in the blanks of the
// director and type lines, in how labels of fixed width are written and in the catalogue line, where the file
// form always shows the VALUE.
std::vector<std::string> fullEntryLines(const ReportedEntry& entry, ReportForm form);

// The same lines handed to `sink` one after another, each valid only during its call: a report of many entries
// makes them without a string for each.
using LineSink = std::function<void(std::string_view line)>;
void forEachFullEntryLine(const ReportedEntry& entry, ReportForm form, const LineSink& sink);

}  // namespace kornix::report
