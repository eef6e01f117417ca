#pragma once

#include <string>
#include <vector>

#include "state/program_state.h"

namespace kornix::testing {

// A platform whose printer appends to PRN.TXT in the current directory.
state::Platform withPrinterFile();
// The bytes of a file in the current directory as text ("" when there is none).
std::string fileText(const std::string& name);
// A text cut at each CR LF (a last line without one included).
std::vector<std::string> crLfLines(const std::string& text);
// Printed text cut into sheets at its form feeds (the part after the last form feed included).
std::vector<std::string> sheets(const std::string& printed);
// The entry numbers the result screens showed behind " ENTRY: ", one a dump, up to the first dump of an index's
// offer or of the search's end.
std::vector<int> shownEntries(const std::vector<std::string>& dumps);

// Row n (from 1) of a screen dump as the screen's code page 437 bytes, padded with blanks to 80 columns.
std::string dumpRow(const std::string& dump, int n);

}  // namespace kornix::testing
