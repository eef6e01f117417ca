#pragma once

#include <string>

#include "report/reported_entry.h"

namespace kornix::report {

// `LineEntryLayout`: one line an entry, the same on the printer and in the file: the first 30 characters of
// TITLE, " - ", the first 30 of STAR(s), two blanks and CATALOG NO. (79 characters).
std::string lineEntryLine(const ReportedEntry& entry);

}  // namespace kornix::report
