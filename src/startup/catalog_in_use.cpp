/*
 * Closes the indexes, finds the holder from the catalogue's names and the drive mapping, and names
 * catalogue and holder on a cleared screen. Whichever key is pushed, the result is `EndAtOnce`.
 */
#include "startup/catalog_in_use.h"

#include <string>

#include "catalog/catalog_lock.h"

namespace kornix::startup {

state::Continuation showCatalogInUse(state::ProgramState& state) {
  state.indexes.close();
  const std::string holder = catalog::catalogHolder(state.catalog.names, state.platform.drives);
  console::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"CATALOGUE IN USE", "",
                     "The catalogue " + state.settings.dataFileName + " is in use by " + holder + ".",
                     "Only one program at a time may work on a catalogue: leave it there first.", ""});
  screen.write("Push any key to exit... ");
  state.console.waitKey();
  return state::Continuation::EndAtOnce;
}

}  // namespace kornix::startup
