#pragma once

#include "platform/platform_error.h"
#include "terminal/fitted_row.h"
#include "terminal/screen.h"

namespace kornix::startup {

// The rows each error screen adds to its own text, on rows it leaves free: what failed in the system's words
// ("KORNIX.KXF: Permission denied"), with the raiser's advice on the row below where it has some, and the way
// out of the program.

// The system's words made fit for one row.
using terminal::fittedRow;

// Writes the trouble at `row`, column 1, and the advice below it; the cursor stays where it was. Returns the
// last row written.
int writeTrouble(terminal::Screen& screen, const platform::PlatformError& error, int row);

// Writes "(Esc leaves the program.)" at `row`, column 1; the cursor stays where it was.
void writeWayOut(terminal::Screen& screen, int row);

}  // namespace kornix::startup
