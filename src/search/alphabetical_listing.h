#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::search {

// `AlphabeticalListing`: after the F4 preparation, the user chooses TITLE, STAR(s) or DIRECTOR, and every entry
// of that index goes to the output mode in key order, from the first key that begins with the form's criterion
// for that field when one is given, else from the first. Needs the indexes on.
state::Continuation runAlphabeticalListing(state::ProgramState& state);

}  // namespace kornix::search
