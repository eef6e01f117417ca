#pragma once

#include "state/form_state.h"
#include "terminal/key.h"

namespace kornix::form {

// What a key does on the form. The key loop carries out the editing, field and page moves itself; every other
// action ends the loop and goes to the screen that runs it (the new-entry and edit screens, the search).
enum class FormAction {
  Ignore,
  // Carried out by the key loop.
  NextField,
  PreviousField,
  CursorLeft,
  CursorRight,
  FiveRight,
  InsertMode,
  DeleteCharacter,
  PageDown,
  PageUp,
  TypeCharacter,
  // Handed to the caller.
  Leave,              // Esc, F10
  Save,               // F5
  Copy,               // F3 in `NewEntry`
  PreviousEntry,      // F1 in `EditEntry`
  NextEntry,          // F2 in `EditEntry`
  PrintShownEntry,    // F3 in `EditEntry` and `SearchHit`
  DeleteOrUndelete,   // F4 in `EditEntry`
  ChooseAnother,      // F9 in `EditEntry`: the edit number prompt
  ResetSearch,        // F1 in `NewEntry`, F9 on page 1 of the search and result screens
  ShowSearchHelp,     // F1 in `CriteriaEntry`
  ToggleOutputMode,   // F2 in `CriteriaEntry`
  ListRange,          // F3 in `CriteriaEntry`
  AlphabeticalListing,  // F4 in `CriteriaEntry`
  NormalSearch,       // F6 in `CriteriaEntry`
  DeletedSearch,      // F7 in `CriteriaEntry`
  NonIndexedSearch,   // F8 in `CriteriaEntry`
  SearchAgain,        // F1 in the result modes
  SearchBackwards,    // F2 on page 1 in `SearchHit`
  EndListing,         // F9 on pages 2 and 3 in the result modes: "END OF LISTING"
};

// Whether the key loop carries the action out itself.
bool isKeyLoopAction(FormAction action);

// The action of a key on page 1, 2 or 3 of the form in a mode. Modes that never reach the key loop
// (`SearchSetup`, `IndexChoice`) ignore every key. Whether the level has the page PgDn leads to is the key
// loop's test.
FormAction actionFor(state::FormMode mode, int page, terminal::KeyStroke key);

}  // namespace kornix::form
