#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::form {

// The new entry placed has no number left (beyond the highest entry number a catalogue holds): the form says the
// catalogue is full and waits for a key, then goes back to the main menu. Nothing is written, the count neither.
state::Continuation refuseNewEntryOfAFullCatalogue(state::ProgramState& state);

}  // namespace kornix::form
