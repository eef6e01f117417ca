#pragma once

#include "state/program_state.h"

namespace kornix::search {

// `AskReportFileName`: asks for the report file's name at row 10, column 50 until one is accepted, then creates
// the new report file, empty (an existing file of that name is replaced), in place of the one that was open, and
// says so. Page 1 of the form is drawn again when it is not on its display page. File errors raise
// PlatformError; the job does not go on then.
void askReportFileName(state::ProgramState& state);

}  // namespace kornix::search
