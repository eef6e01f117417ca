#pragma once

#include "console/console.h"
#include "state/program_state.h"

namespace kornix::startup {

// Runs the catalogue program on the console until the user leaves it (or the keys run out). Returns the exit
// status. Every platform failure reaches the error handler here and nowhere else.
int runProgram(console::Console& console, state::Platform platform);

}  // namespace kornix::startup
