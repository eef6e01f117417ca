#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::search {

// F3, `ListRange`: asks for the first and the last entry number and outputs every record between them, in use
// or not, in the output mode, without criteria header or total; ends with "END OF LISTING". Esc at a prompt
// leaves for the main menu.
state::Continuation listRange(state::ProgramState& state);

// F4: the same preparation without the number prompts, then the alphabetical listing.
state::Continuation listAlphabetically(state::ProgramState& state);

}  // namespace kornix::search
