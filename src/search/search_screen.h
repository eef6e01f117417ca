#pragma once

// The search screen, the searches and listings (one loop over candidates) and the report file. May use: form,
// menu, report, state and what lies below it.

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::search {

// The PRINT / SEARCH SCREEN: `ResetSearch` (total 0, form page 1, every page to be drawn afresh), then
// `OpenSearchScreen` (an empty form in `CriteriaEntry`, output MONITOR, the index switch as read from the
// settings) and its keys: F1 the help lines, F2 the next output mode, F3 the range listing, F4 the alphabetical
// listing, F6, F7 and F8 the searches, F9 a fresh screen, Esc and F10 back to the menu. Main menu item 3 and the
// end of every job come here.
state::Continuation runSearchScreen(state::ProgramState& state);

// The name of an output mode as the legend shows it.
const char* outputModeName(state::OutputMode mode);

}  // namespace kornix::search
