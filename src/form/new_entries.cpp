/*
 * Runs the form for new entries, from the menu item to the save. Page 1 is drawn, the next free
 * number is found, and keys are then handled until one of them decides which screen follows. A
 * save ends the call too, and the continuation it returns asks for the form to be opened again for
 * the next entry.
 */
#include "form/new_entries.h"

#include <string>

#include "catalog/entry_number.h"
#include "form/entry_copy.h"
#include "form/entry_save.h"
#include "form/form_pages.h"
#include "form/form_session.h"
#include "form/full_catalog.h"
#include "form/key_loop.h"
#include "text/format.h"

namespace kornix::form {

using state::Continuation;

namespace {

constexpr int SearchingRow = 10;
constexpr int SearchingColumn = 50;

}  // namespace

Continuation startNewEntries(state::ProgramState& state) {
  state.form.setMode(state::FormMode::NewEntry);
  state.form.formTitle = " INFORMATION ENTRY SCREEN ";
  clearToTitleRow(state);
  return openNewEntryForm(state);
}

Continuation openNewEntryForm(state::ProgramState& state) {
  state.normalColours();
  drawFormPage(state, 1);
  // Empty after a save; the criteria of a search when its offer starts a new entry with them.
  paintPageValues(state, 1);
  state.form.formPage = 1;
  placeNewEntry(state);
  // Must follow the placing, which can move `EntryNumber` beyond the highest number.
  if (!catalog::hasRoomFor(state.catalog.entryNumber)) return refuseNewEntryOfAFullCatalogue(state);
  resumeForm(state);
  for (;;) {
    switch (runKeyLoop(state)) {
      case FormAction::Leave: return leaveForm(state);
      case FormAction::Save:
        return saveEntry(state) == SaveOutcome::Saved ? Continuation::NewEntryForm : Continuation::StartOver;
      case FormAction::Copy: copyEntry(state); break;
      case FormAction::ResetSearch:
        // The entries saved in this visit must be seen by the search and the edit prompt.
        writeEntryCount(state);
        return Continuation::SearchScreen;
      default: break;
    }
  }
}

void placeNewEntry(state::ProgramState& state) {
  state::Catalog& catalog = state.catalog;
  terminal::Screen& screen = state.screen();
  const catalog::EntryNumber free = catalog.dataFiles.firstFree(catalog.entryNumber);
  // Number and count rise together: with `EntryNumber` 5 and `firstFree` answering 7, two rounds
  // raise each by two. The count is shown before it is raised. When the number is free already,
  // nothing is shown.
  while (catalog.entryNumber < free) {
    catalog.entryNumber += 1;
    screen.locate(SearchingRow, SearchingColumn);
    screen.write(text::formatNumber("SEARCHING #########, ... ", catalog.entryCount));
    catalog.entryCount += 1;
  }
  screen.locate(SearchingRow, SearchingColumn);
  screen.write(std::string(29, ' '));
}

}  // namespace kornix::form
