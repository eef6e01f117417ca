#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace kornix::utility {

// The utilities program's screen: says what the utilities do, waits for a key and, when it was started from the
// catalogue's main menu, hands back to the catalogue program.
int runUtilityScreen(console::Console& console, state::Platform platform);

}  // namespace kornix::utility
