#pragma once

#include <string>
#include <vector>

namespace kornix::report {

// The total line that closes a search report: "TOTAL VALUE: $" and the total right-aligned in 11 characters
// (thousands separators, 2 decimals).
std::string totalLine(double total);

// What opens the alphabetical listing's report: its title and two empty lines.
std::vector<std::string> alphabeticalHeadingLines();

}  // namespace kornix::report
