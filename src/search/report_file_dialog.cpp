#include "search/report_file_dialog.h"

#include "form/form_pages.h"
#include "search/job_screens.h"
#include "search/report_file_name.h"

namespace kornix::search {

namespace {

std::string askName(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  for (;;) {
    blankAt(screen, 10, 50, 29);
    blankAt(screen, 11, 50, 29);
    writeAt(screen, 10, 50, "Enter drive and file name to");
    writeAt(screen, 11, 50, "use for this report: ");
    screen.locate(11, 71);
    if (auto name = reportFileNameFor(state.console.readLine())) return *name;
  }
}

}  // namespace

void askReportFileName(state::ProgramState& state) {
  const std::string name = askName(state);
  state::ReportState& report = state.report;
  // The report file of an earlier report gives way to the new one. Its report wrote it out when it ended; what a
  // report that ran out of space could not write is given up, not tried again, which would fail this report too.
  report.reportFile = platform::TextFile::create(state.platform.drives.resolve(name));
  report.reportFileName = name;
  terminal::writeWithinRow(state.screen(), 13, 50, "File name: " + name + " accepted.");
  form::drawFormPage(state, 1);
}

}  // namespace kornix::search
