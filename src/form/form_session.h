#pragma once

// The entry form: its pages, fields, editing, saving, copying, deleting. May use: report, state and what lies
// below it.

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::form {

// Resumes the form after a load: display page 1 shown (unless in `SinglePageMode`) and " ENTRY: " with
// `EntryNumber` on row 1 in the normal colours. The caller then runs the key loop on page 1.
void resumeForm(state::ProgramState& state);

// Leaving the form with Esc or F10, in any mode and on any page: the form's cells are emptied, the carriage
// return of F10 is thrown away, and in `NewEntry` the entry count is written and the screen cleared. Returns
// `ReloadToMenu`.
state::Continuation leaveForm(state::ProgramState& state);

// Writes `EntryNumber` - 1 as the entry count into the control file, as a change of the catalogue of its own
// (all or nothing through the catalogue's journal), and into the count in memory.
void writeEntryCount(state::ProgramState& state);
// The same within a change under way.
void countEntriesBeforeEntryNumber(state::Catalog& catalog);

// F3: prints the shown entry as it was loaded, with "PRINTING... " on row 22 while it prints.
void printShownEntry(state::ProgramState& state);

}  // namespace kornix::form
