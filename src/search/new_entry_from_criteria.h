#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::search {

// F1 at the indexed search's offer: the form in `NewEntry` for the entry after the last, its pages drawn afresh
// with what the form holds (the criteria typed, or the entry shown last), ready to be completed and saved.
state::Continuation startNewEntryFromCriteria(state::ProgramState& state);

}  // namespace kornix::search
