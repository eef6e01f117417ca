#pragma once

#include "state/program_state.h"

namespace kornix::form {

// F3 in `NewEntry`: asks for the entry to copy (offering `CopySource`, 0 standing for the entry before the new
// one) and loads it into the form as the start of the new entry, which keeps its own number.
void copyEntry(state::ProgramState& state);

}  // namespace kornix::form
