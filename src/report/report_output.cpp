/*
 * Sends the parts of a report to the printer or the report file, as state.report.outputMode says
 * at each call. An opening comes first, because on the printer it sets the line count that the
 * entries then add to; entries and a total follow, and finishReport pushes out what is still held
 * back. In Monitor the openings, entries and total fall through each test and send nothing.
 */
#include "report/report_output.h"

#include <string>
#include <vector>

#include "report/criteria_header.h"
#include "report/full_entry_layout.h"
#include "report/line_entry_layout.h"
#include "report/listing_lines.h"
#include "report/printed_report.h"

namespace kornix::report {

namespace {

using state::OutputMode;

// Counts the opening too: after a heading of 3 lines the first sheet takes 53 entries, and later
// ones 56.
constexpr int LineEntrySheetFullAt = 56;

void fileLines(state::ProgramState& state, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) state.report.reportFile.writeLine(line);
}

void printLines(state::ProgramState& state, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) state.printer.writeLine(line);
}

// The lines that open a report; on the printer they start the sheet's count.
void outputOpening(state::ProgramState& state, const std::vector<std::string>& lines) {
  if (goesToPrinter(state.report.outputMode)) {
    printLines(state, lines);
    // Assigned, not added, so a count left by earlier printing does not shorten this report's
    // first sheet.
    state.report.pageLineCount = static_cast<int>(lines.size());
  } else if (goesToReportFile(state.report.outputMode)) {
    fileLines(state, lines);
  }
}

void printLineEntry(state::ProgramState& state, const ReportedEntry& entry) {
  state.printer.writeLine(lineEntryLine(entry));
  // The line is printed and counted before the test, so the break comes after the line that fills
  // the sheet.
  if (++state.report.pageLineCount >= LineEntrySheetFullAt) pageBreak(state, pagingFor(state.report.outputMode));
}

}  // namespace

bool goesToPrinter(OutputMode mode) {
  return mode == OutputMode::Continuous || mode == OutputMode::Single || mode == OutputMode::LineCp;
}

bool goesToReportFile(OutputMode mode) { return mode == OutputMode::Disk || mode == OutputMode::LineDsk; }

bool usesLineLayout(OutputMode mode) { return mode == OutputMode::LineCp || mode == OutputMode::LineDsk; }

void outputCriteriaHeader(state::ProgramState& state) {
  // Monitor gets the file form here, which has no effect, since outputOpening then drops the
  // lines.
  const ReportForm form = goesToPrinter(state.report.outputMode) ? ReportForm::Printer : ReportForm::File;
  outputOpening(state, criteriaHeaderLines(state.search.criteria, state.catalog.labels, state.catalog.level, form));
}

void outputEntry(state::ProgramState& state, const ReportedEntry& entry) {
  const OutputMode mode = state.report.outputMode;
  if (goesToPrinter(mode)) {
    if (usesLineLayout(mode)) {
      printLineEntry(state, entry);
    } else {
      printFullEntry(state, entry, pagingFor(mode));
    }
  } else if (goesToReportFile(mode) && usesLineLayout(mode)) {
    state.report.reportFile.writeLine(lineEntryLine(entry));
  } else if (goesToReportFile(mode)) {
    platform::TextFile& file = state.report.reportFile;
    // The lines are written as they are made, so a long report needs no vector for each entry.
    forEachFullEntryLine(entry, ReportForm::File, [&file](std::string_view line) { file.writeLine(line); });
  }
}

void outputListingHeading(state::ProgramState& state) { outputOpening(state, alphabeticalHeadingLines()); }

void outputTotal(state::ProgramState& state) {
  const OutputMode mode = state.report.outputMode;
  const std::string total = totalLine(state.search.totalValue);
  if (goesToPrinter(mode)) {
    printLines(state, {"", total});
    // Ends the last sheet whatever its count, without going through pageBreak, so the user is not
    // asked for another sheet after the report.
    state.printer.write("\f");
  } else if (mode == OutputMode::Disk) {
    fileLines(state, {total});
  }
}

void finishReport(state::ProgramState& state) {
  state.printer.endJob();
  // writeLine holds text back until 64 KiB have gathered, so without this the end of a report
  // would stay in memory. The file remains open, and flush() raises PlatformError when the write
  // fails.
  if (state.report.reportFile.isOpen()) state.report.reportFile.flush();
}

}  // namespace kornix::report
