#pragma once

#include <string>
#include <string_view>

namespace kornix::utility {

// Spreadsheets take a cell beginning with "=", "+", "-", "@", a tab or a carriage return for a formula, which a
// catalogue from someone else could use to run one on the reader's machine. An export writes such a cell with
// one "'" in front (a plain number such as "-5" or "+12.50" stays as it is, being read as the number it is),
// and an import takes exactly that one away again. A cell that begins with "'" before such a text gets one
// more, so that every cell comes back as it was: export, then import, gives the same text.

// Whether an export writes the cell with a "'" in front.
bool needsFormulaGuard(std::string_view cell);
// The cell as an export writes it.
std::string guardedCell(std::string_view cell);
// The cell as an import file's text gives it: one "'" in front of a cell that guardedCell would guard dropped.
std::string_view unguardedCell(std::string_view cell);

}  // namespace kornix::utility
