#pragma once

#include "platform/platform_error.h"
#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::startup {

// The one handler of failing file, disk, screen and printer operations: tells the user what went wrong, names
// the file and the system's reason, and returns where the program goes on (a resumed start-up step, the file
// name dialog, a fresh start or the end). Esc on any of its screens leaves the program (LeaveAfterError).
state::Continuation handlePlatformError(state::ProgramState& state, const platform::PlatformError& error);

// Printer out of paper: asks for paper and a key; the printer then tries the failed write again. Esc gives the
// printing up instead (false), so a printer that never takes paper cannot hold the user for good.
bool askForPaper(state::ProgramState& state, const platform::PlatformError& error);

}  // namespace kornix::startup
