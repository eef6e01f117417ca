#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::startup {

// What a start-up pass shows when another program holds the catalogue the settings name: which catalogue and
// who holds it. A key ends the program with exit status 1, the message left on the screen; nothing has been
// written, and the indexes of a catalogue this program held before are closed.
state::Continuation showCatalogInUse(state::ProgramState& state);

}  // namespace kornix::startup
