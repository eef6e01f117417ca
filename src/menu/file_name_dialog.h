#pragma once

#include <optional>
#include <string>

#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::menu {

// Asks for the name of another catalogue's data file, stores it with ".DAT" in the settings and starts over.
// Enter alone keeps the current name.
state::Continuation runFileNameDialog(state::ProgramState& state);

// Why a typed name (without extension) cannot name a catalogue, in words for the user; nothing when it can:
// at most 8 characters, or 10 with a drive letter and colon; no "." and no digit 1 to 9; a plain name in the
// catalogue's directory (catalog::outsideTheCatalogue); and nothing the start-up would replace by another
// name: a first character below "0" (start-up opens VIDEOS.DAT) or one above code 128 (VIDEO.DAT).
std::optional<std::string> catalogNameRefusal(const std::string& name);
inline bool isValidCatalogName(const std::string& name) { return !catalogNameRefusal(name); }

}  // namespace kornix::menu
