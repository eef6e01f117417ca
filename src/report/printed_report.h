#pragma once

#include "report/reported_entry.h"
#include "state/program_state.h"

namespace kornix::report {

// How the printer's pages end when one is full: on continuous paper a form feed is all; with single sheets the
// user is asked for a new sheet.
enum class Paging { Continuous, SingleSheets };
// CONTINUOUS and LINE - CP print on continuous paper; SINGLE (and MONITOR, where F3 prints the shown entry) on
// single sheets.
Paging pagingFor(state::OutputMode mode);

// The entry last loaded into the form, as the reports print it.
ReportedEntry loadedEntry(const state::ProgramState& state);

// Prints the entry in the printer form of `FullEntryLayout`, counts its lines in `PageLineCount` and breaks the
// page when the count reaches the limit of the entry's level.
void printFullEntry(state::ProgramState& state, const ReportedEntry& entry, Paging paging);

// `PageBreak`: a form feed and `PageLineCount` 0; with single sheets the sheet goes out, and the user is asked for
// a new one and answers with a key.
void pageBreak(state::ProgramState& state, Paging paging);

// `PrintShownEntry`: the entry last loaded into the form, as loaded, on the printer as one job.
void printShownEntry(state::ProgramState& state);

}  // namespace kornix::report
