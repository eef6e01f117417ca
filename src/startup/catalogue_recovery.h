#pragma once

#include "state/program_state.h"

namespace kornix::startup {

// Puts the catalogue back from a change that was cut off (its journal left over), telling the user on a screen
// that waits for a key; nothing when there is none. Runs while the catalogue is held, before any of its files
// is read.
void recoverTheCatalogue(state::ProgramState& state);

}  // namespace kornix::startup
