/*
 * Sets mode, title and number before the form opens; with 100 entries the number is 101, and the
 * count stays 100 here.
 */
#include "search/new_entry_from_criteria.h"

#include "form/new_entries.h"

namespace kornix::search {

state::Continuation startNewEntryFromCriteria(state::ProgramState& state) {
  state.form.setMode(state::FormMode::NewEntry);
  state.form.setTitle(" INFORMATION ENTRY SCREEN ");
  state.catalog.entryNumber = state.catalog.entryCount + 1;
  state.form.clearPagesDrawn();
  return form::openNewEntryForm(state);
}

}  // namespace kornix::search
