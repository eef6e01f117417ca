#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::startup {

// The start-up sequence and its entry points. Each runs to its end and returns where to go next: the main menu,
// or the file name dialog when the data file name holds a digit.
state::Continuation programStart(state::ProgramState& state);
state::Continuation startOver(state::ProgramState& state);
state::Continuation resumeAtPageTest(state::ProgramState& state);
state::Continuation resumeAfterPages(state::ProgramState& state);
state::Continuation reloadToMenu(state::ProgramState& state);

}  // namespace kornix::startup
