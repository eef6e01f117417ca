#pragma once

// The start-up sequence, the error handler and the top-level loop that runs the screens. May use every folder
// but app.

#include "state/program_state.h"
#include "terminal/console.h"

namespace kornix::startup {

// Runs the catalogue program on the console until the user leaves it (or the keys run out). Returns the exit
// status. Every platform failure reaches the error handler here and nowhere else.
int runProgram(terminal::Console& console, state::Platform platform);

}  // namespace kornix::startup
