#include "startup/catalog_in_use.h"

#include <string>

#include "catalog/catalog_lock.h"

namespace kornix::startup {

state::Continuation showCatalogInUse(state::ProgramState& state) {
  state.indexes.close();
  const std::string holder = catalog::catalogHolder(state.catalog.names, state.platform.drives);
  terminal::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"CATALOGUE IN USE", ""});
  terminal::writeWithinRow(screen, 3, 1,
                          "The catalogue " + state.settings.dataFileName + " is in use by " + holder + ".");
  screen.locate(4, 1);
  screen.writeLines({"Only one program at a time may work on a catalogue: leave it there first.", ""});
  screen.write("Push any key to exit... ");
  try {
    state.console.waitKey();
  } catch (const terminal::InputExhausted&) {
    // The keys have run out or the terminal has gone: the program ends here all the same.
  }
  return state::Continuation::LeaveAfterError;
}

}  // namespace kornix::startup
