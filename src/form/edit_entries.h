#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::form {

// Main menu item 2, F9 in `EditEntry` and every save there: " EDIT / CHANGE SCREEN " asks for the number of the
// entry to edit, at most `EntryCount`, and opens the form on it.
state::Continuation runEditNumberPrompt(state::ProgramState& state);

// The entry `EntryNumber` on the form in `EditEntry`: page 1 drawn, the entry loaded, and the keys handled.
state::Continuation openEditForm(state::ProgramState& state);

// The form in `EditEntry` shown again on the entry just loaded (after F1, F2 and F4).
state::Continuation resumeEditForm(state::ProgramState& state);

}  // namespace kornix::form
