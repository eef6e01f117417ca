#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::menu {

// Shows the catalogue's level and lets F1, F3 or F5 store COLLECTOR, ADVANCED or PROFESSIONAL in its control
// file, as a change of the catalogue (all or nothing through its journal); any other key goes back to the menu
// unchanged.
state::Continuation runLevelDialog(state::ProgramState& state);

}  // namespace kornix::menu
