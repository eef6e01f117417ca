#pragma once

#include <functional>
#include <string>

#include "state/program_state.h"
#include "terminal/console.h"

namespace kornix::startup {

using ProgramBody = std::function<int(terminal::Console&, state::Platform)>;

// What kornix and kornix-utility share around their work: the command line, --help and --version, the
// terminal (curses, or the scripted one with --keys), the platform (drives, printer, chaining with the
// platform options handed on) and the terminal given back at the end, with the last page shown left in the
// terminal as the PC left it on its screen. Bad command lines and terminals end with a message, never a crash.
int launch(const std::string& programName, int argc, char** argv, const ProgramBody& body);

}  // namespace kornix::startup
