#pragma once

// The reports: their layouts and where they go (screen, printer, file). May use: state and what lies below it.

#include "report/reported_entry.h"
#include "state/program_state.h"

namespace kornix::report {

// Where the output mode sends a report: CONTINUOUS, SINGLE and LINE - CP to the printer, DISK and LINE - DSK to
// the `ReportFile`; LINE - CP and LINE - DSK in `LineEntryLayout`. MONITOR sends nothing anywhere.
bool goesToPrinter(state::OutputMode mode);
bool goesToReportFile(state::OutputMode mode);
bool usesLineLayout(state::OutputMode mode);

// The parts of a report, each sent where the output mode says; in MONITOR they send nothing. On the printer
// they count their lines in `PageLineCount` and break the page where a layout's limit is reached; the report
// file neither counts nor breaks.

// `PrintCriteriaHeader` and `WriteCriteriaHeader`; on the printer `PageLineCount` becomes the header's lines.
void outputCriteriaHeader(state::ProgramState& state);
// An entry in `FullEntryLayout` or `LineEntryLayout`: what `OutputEntryToPrinter` and `OutputEntryToFile` send.
void outputEntry(state::ProgramState& state, const ReportedEntry& entry);
// The alphabetical listing's heading; on the printer `PageLineCount` is 3 after it.
void outputListingHeading(state::ProgramState& state);
// The total line of `EndSearch` with `TotalValue`: on the printer an empty line, the line and a form feed; in
// DISK the line; LINE - DSK gets none.
void outputTotal(state::ProgramState& state);
// The report is over, finished or stopped: the printer's job goes out, the report file's lines reach the file.
void finishReport(state::ProgramState& state);

}  // namespace kornix::report
