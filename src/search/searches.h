#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::search {

// F6 uses the indexes as the index switch says; F8 searches without them.
enum class IndexUse { AsSwitched, None };

// The normal search (F6, F8): the criteria read from the form, the report prepared (file name and criteria
// header, or the printer's header), then through an index when the indexes are on and a TITLE, STAR(s) or
// DIRECTOR criterion is given, else every entry in turn. Each match is presented in the output mode.
state::Continuation runNormalSearch(state::ProgramState& state, IndexUse indexUse);

// F7: every entry marked deleted, whatever the form holds, without the indexes and without a criteria header.
state::Continuation runDeletedSearch(state::ProgramState& state);

}  // namespace kornix::search
