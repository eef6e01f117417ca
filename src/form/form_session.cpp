/*
 * Handles going back to the form, leaving it and printing from it, and stores the entry count when
 * a new entry is left.
 */
#include "form/form_session.h"

#include <string>

#include "form/form_pages.h"
#include "form/working_copy.h"
#include "report/printed_report.h"
#include "store/catalog_change.h"

namespace kornix::form {

void resumeForm(state::ProgramState& state) {
  if (!state.settings.singlePageMode) state.screen().setPages(1, 1);
  state.normalColours();
  writeEntryNumber(state);
}

state::Continuation leaveForm(state::ProgramState& state) {
  emptyForm(state.form.grid, state.catalog.level);
  state.console.discardKey();
  if (state.form.mode() == state::FormMode::NewEntry) {
    writeEntryCount(state);
    state.screen().clear();
  }
  return state::Continuation::ReloadToMenu;
}

void writeEntryCount(state::ProgramState& state) {
  // Opened before the count is touched and closed with done afterwards, so the update is made as
  // one change of the catalogue.
  store::CatalogChange change(state.catalog, state.indexes, state.platform.drives);
  countEntriesBeforeEntryNumber(state.catalog);
  change.done();
}

void countEntriesBeforeEntryNumber(state::Catalog& catalog) {
  // With entryNumber 101 both the control record and the count in memory become 100; the two have
  // to stay equal.
  catalog.control.setEntryCount(catalog.entryNumber - 1);
  catalog.entryCount = catalog.entryNumber - 1;
}

void printShownEntry(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.locate(22, 5);
  screen.write("PRINTING... ");
  report::printShownEntry(state);
  screen.locate(22, 5);
  screen.write(std::string(15, ' '));
}

}  // namespace kornix::form
