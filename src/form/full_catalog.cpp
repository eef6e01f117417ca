/*
 * Refuses a new entry when no number is left: a notice in inverse colours waits for a key, then
 * the form's cells are emptied and the screen cleared before the menu returns.
 */
#include "form/full_catalog.h"

#include "catalog/entry_number.h"
#include "form/working_copy.h"
#include "text/format.h"

namespace kornix::form {

namespace {

// The row of the form's prompts (the copy's), below the fields.
constexpr int MessageRow = 23;
constexpr int MessageColumn = 10;

}  // namespace

state::Continuation refuseNewEntryOfAFullCatalogue(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  state.inverseColours();
  screen.locate(MessageRow, MessageColumn);
  screen.write(text::formatNumber("THE CATALOGUE IS FULL: #########, ENTRIES. PUSH ANY KEY... ",
                                     catalog::HighestEntryNumber));
  state.normalColours();
  state.console.waitKey();
  // The cells may hold a search's criteria, which would otherwise remain for the next form.
  emptyForm(state.form.grid, state.catalog.level);
  screen.clear();
  return state::Continuation::ReloadToMenu;
}

}  // namespace kornix::form
