#pragma once

// The menus: the main menu, the level and file name dialogs, the look kornix-utility's menu shares.
// May use: state and what lies below it.

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::menu {

// Draws the main menu and runs its key loop until an item or the exit is chosen.
state::Continuation runMainMenu(state::ProgramState& state);

// The colour toggle: 15 on 1 when the foreground is 7, otherwise 7 on 0, stored in the settings file.
state::Continuation toggleColours(state::ProgramState& state);

// Item 4: marks the launch in the settings file, closes everything and starts the utilities program in this
// program's place. When it cannot be started, the marker is put back, a message says why and the menu comes
// back on the same catalogue.
state::Continuation launchUtilities(state::ProgramState& state);

// Esc or F10: page 0 cleared with the closing line and the indexes closed; the program then ends, closing its
// files. Errors from here on are ignored.
state::Continuation leaveProgram(state::ProgramState& state);

}  // namespace kornix::menu
