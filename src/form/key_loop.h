#pragma once

#include "form/form_action.h"
#include "state/program_state.h"

namespace kornix::form {

// The form's key loop: reads one key at a time on the page the cursor is on (`FormPage`) and dispatches it by
// page and `FormMode`. It carries out field editing, insert mode, the moves between fields and between pages
// itself, and returns the first action that belongs to its caller (leave, save, copy, browse, delete, print,
// choose another entry, the search commands), so that every screen built on the form decides what its own
// keys do. On page 1 the key that ends insert mode counts as pressed once more when it is F5, F6, F7, F8 or Esc.
FormAction runKeyLoop(state::ProgramState& state);

}  // namespace kornix::form
