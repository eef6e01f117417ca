/*
 * Runs the recovery first and returns without touching the screen when it reports nothing done.
 * Otherwise the user reads what happened, and the screen is cleared again after the key.
 */
#include "startup/catalogue_recovery.h"

#include "catalog/catalog_journal.h"

namespace kornix::startup {

void recoverTheCatalogue(state::ProgramState& state) {
  if (!catalog::recoverCatalogue(state.catalog.names, state.platform.drives)) return;
  console::Screen& screen = state.screen();
  screen.clear();
  screen.locate(5, 1);
  screen.writeLine("THE LAST CHANGE TO " + state.catalog.names.dataFile + " WAS CUT OFF BEFORE IT WAS DONE.");
  screen.writeLines({"", "ITS FILES HAVE BEEN PUT BACK AS THEY WERE BEFORE IT.", ""});
  screen.write("Push any key to continue... ");
  state.console.waitKey();
  screen.clear();
}

}  // namespace kornix::startup
