#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::form {

// Main menu item 1: the form in `NewEntry`, " INFORMATION ENTRY SCREEN ", opened for the next free entry.
state::Continuation startNewEntries(state::ProgramState& state);

// Opens the form for a new entry (again after each save): page 1 drawn, the entry placed, and the keys handled
// until the entry is saved or the form is left.
state::Continuation openNewEntryForm(state::ProgramState& state);

// Places the new entry: from `EntryNumber` on, every record in use for a new entry (status 1 to 12) is passed
// over, each raising `EntryNumber` and `EntryCount` by one with "SEARCHING ..." on the screen. The search ends
// behind the highest entry number a catalogue holds.
void placeNewEntry(state::ProgramState& state);

}  // namespace kornix::form
