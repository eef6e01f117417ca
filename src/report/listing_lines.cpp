/*
 * Makes the closing total and the opening heading as text only; the caller sends them out.
 */
#include "report/listing_lines.h"

#include "console/format.h"

namespace kornix::report {

std::string totalLine(double total) { return console::formatNumber("TOTAL VALUE: $#######,.##", total); }

std::vector<std::string> alphabeticalHeadingLines() { return {"ALPHABETICAL LISTING OF ALL ENTRIES", "", ""}; }

}  // namespace kornix::report
