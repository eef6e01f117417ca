#pragma once

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::menu {

// Asks for the name of another catalogue's data file, stores it with ".DAT" in the settings and starts over.
state::Continuation runFileNameDialog(state::ProgramState& state);

// Whether a typed name (without extension) may name a catalogue: at most 8 characters, or 10 with a drive
// letter and colon; no "." and no digit 1 to 9; no character below code 32.
bool isValidCatalogName(const std::string& name);

}  // namespace kornix::menu
