#pragma once

#include <optional>

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::startup {

// Puts the catalogue back from a change that was cut off (its journal left over), or sets a stale journal
// aside, telling the user on a screen that waits for a key; nothing when there is none. A journal that is not
// put back gets a screen of its own saying why and what to do, and the program ends: its answer is then
// where to go. Runs while the catalogue is held, before any of its files is read.
std::optional<state::Continuation> putBackLeftoverChange(state::ProgramState& state);

}  // namespace kornix::startup
