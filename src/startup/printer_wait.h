#pragma once

#include "terminal/console.h"

namespace kornix::startup {

// Asked while a printing program holds the printer (it takes nothing, or has not ended): keys typed meanwhile
// are read, Esc gives the printing up (false), other keys are kept for the screen that reads keys next. A
// request to end the program (SIGTERM, SIGHUP) ends it from here.
bool keepWaitingForPrinter(terminal::Console& console);

}  // namespace kornix::startup
