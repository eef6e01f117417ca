#pragma once

#include "state/program_state.h"
#include "terminal/console.h"

namespace kornix::utility {

// The utility's menu on the catalogue named in the settings, in the look and colours of the catalogue's main
// menu. Reads and clears the launch marker: started from the catalogue's menu it hands back to the catalogue
// program when the user leaves, otherwise it ends. Answers the exit status.
int runUtilityMenu(terminal::Console& console, state::Platform platform);

}  // namespace kornix::utility
