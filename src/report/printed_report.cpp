/*
 * Prints full entries and decides when a sheet is full. The count in state.report.pageLineCount
 * runs on from entry to entry; printFullEntry adds to it, and pageBreak sets it back to 0.
 */
#include "report/printed_report.h"

#include <string>

#include "report/full_entry_layout.h"

namespace kornix::report {

namespace {

constexpr char FormFeed = '\f';

// A full entry's lines on the printer, and the count at which the sheet is full after one.
struct FullEntryPaging {
  int lines;
  int sheetFullAt;
};
// The limit is tested after a whole entry, so an entry is not split. From a count of 0 a sheet
// takes 9 entries at Collector (54 lines), 4 at Advanced (52) and 3 at Professional (57, as 38 is
// still below 39).
FullEntryPaging fullEntryPaging(LayoutLevel level) {
  switch (level) {
    case LayoutLevel::Collector: return {6, 54};
    case LayoutLevel::Advanced: return {13, 45};
    case LayoutLevel::Professional: break;
  }
  return {19, 39};
}

void askForNewSheet(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.locate(21, 1);
  screen.writeLine("Put a new sheet of page in the printer.");
  screen.write("Push any key to continue... ");
  state.console.waitKey();
  for (int row : {21, 22}) {
    screen.locate(row, 1);
    // 39 blanks cover the longer of the two messages exactly.
    screen.write(std::string(39, ' '));
  }
}

}  // namespace

Paging pagingFor(state::OutputMode mode) {
  return mode == state::OutputMode::Continuous || mode == state::OutputMode::LineCp ? Paging::Continuous
                                                                                    : Paging::SingleSheets;
}

ReportedEntry loadedEntry(const state::ProgramState& state) {
  // Texts and labels are held by reference, so the result must not outlive the state and shows
  // later changes to them.
  return {state.form.fieldText, state.catalog.labels, state.catalog.level, state.catalog.entryNumber};
}

void printFullEntry(state::ProgramState& state, const ReportedEntry& entry, Paging paging) {
  platform::Printer& printer = state.printer;
  forEachFullEntryLine(entry, ReportForm::Printer, [&printer](std::string_view line) { printer.writeLine(line); });
  const FullEntryPaging limits = fullEntryPaging(layoutLevel(entry.level));
  state.report.pageLineCount += limits.lines;
  if (state.report.pageLineCount >= limits.sheetFullAt) pageBreak(state, paging);
}

void pageBreak(state::ProgramState& state, Paging paging) {
  state.printer.write(std::string(1, FormFeed));
  if (paging == Paging::SingleSheets) {
    state.printer.endJob();
    askForNewSheet(state);
  }
  state.report.pageLineCount = 0;
}

void printShownEntry(state::ProgramState& state) {
  // The count carries over from earlier printing, so this entry may be the one that fills the
  // sheet and asks for a new one.
  printFullEntry(state, loadedEntry(state), pagingFor(state.report.outputMode));
  state.printer.endJob();
}

}  // namespace kornix::report
