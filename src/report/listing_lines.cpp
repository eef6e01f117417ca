/*
 * Supplies the fixed text around a report's entries: the closing total and the alphabetical
 * listing's heading.
 */
#include "report/listing_lines.h"

#include "text/format.h"

namespace kornix::report {

std::string totalLine(double total) { return text::formatNumber("TOTAL VALUE: $#######,.##", total); }

std::vector<std::string> alphabeticalHeadingLines() { return {"ALPHABETICAL LISTING OF ALL ENTRIES", "", ""}; }

}  // namespace kornix::report
