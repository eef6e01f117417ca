/*
 * Builds the shared state; `platform` is declared before `printer` and `indexes`, which are built
 * from it.
 */
#include "state/program_state.h"

namespace kornix::state {

ProgramState::ProgramState(terminal::Console& theConsole, Platform thePlatform)
    : console(theConsole),
      platform(std::move(thePlatform)),
      printer(platform.printerDestination, platform.printerUtf8),
      indexes(platform.drives) {}

}  // namespace kornix::state
