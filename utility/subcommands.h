#pragma once

// kornix-utility: its command line, its menu, and a folder for each group of commands (check, csv, export,
// html, import, reindex, edits). May use every folder of src/ but app and the screens' form, report and search.

#include <ostream>

#include "utility/utility_command_line.h"

namespace kornix::utility {

// Runs a command of the command line in the current directory: its output on `out`, errors on `err` (naming
// the file and saying what is wrong). Answers the exit status: 0 done, 1 failed (or check found problems),
// 2 a bad command line.
int runCommand(const UtilityCommandLine& commandLine, std::ostream& out, std::ostream& err);

}  // namespace kornix::utility
