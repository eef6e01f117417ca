#include "search/job_screens.h"

#include <string>

#include "console/format.h"
#include "report/listing_lines.h"
#include "report/report_output.h"

namespace kornix::search {

void showSequentialScan(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  blankAt(screen, 25, 1, 67);
  state.inverseColours();
  writeAt(screen, 25, 1, " F8 - PAUSE ");
  state.normalColours();
  writeAt(screen, 3, 63, "SEQUENTIAL SEARCH");
}

void showScanProgress(state::ProgramState& state, std::uint32_t entry) {
  state.screen().setCursorVisible(false);
  writeAt(state.screen(), 1, 68, console::formatNumber("#########,", entry));
}

void showSearching(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  state.normalColours();
  blankAt(screen, 16, 48, 30);
  blankAt(screen, 17, 48, 30);
  screen.setCursorVisible(false);
  writeAt(screen, 16, 48, "SEARCHING...        ");
}

void endSearch(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  state.console.discardKey();
  report::outputTotal(state);
  report::finishReport(state);
  blankAt(screen, 1, 68, 11);
  for (const int row : {17, 18, 16}) blankAt(screen, row, 48, 30);
  screen.setCursorVisible(true);
  writeAt(screen, 18, 48, "NO OTHER MATCHES FOUND");
  writeAt(screen, 19, 48, report::totalLine(state.search.totalValue));
  blankAt(screen, 20, 48, 30);
  writeAt(screen, 20, 48, "Push any key... ");
  state.search.totalValue = 0;
  state.console.waitKey();
}

void endOfListing(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  report::finishReport(state);
  blankAt(screen, 14, 48, 30);
  blankAt(screen, 15, 48, 30);
  writeAt(screen, 16, 48, "END OF LISTING");
  writeAt(screen, 17, 48, "Push any key to continue... ");
  state.search.totalValue = 0;
  state.console.waitKey();
}

console::KeyStroke askIndexMissOffer(state::ProgramState& state) {
  writeAt(state.screen(), 21, 48, "Push ESC, F1, or any other");
  writeAt(state.screen(), 22, 48, "key for non-indexed search...");
  return state.console.waitKey();
}

void clearIndexMissOffer(state::ProgramState& state) {
  for (const int row : {20, 21, 22}) {
    state.screen().locate(row, 48);
    state.screen().writeLine(std::string(32, ' '));
  }
}

void reportLookupFault(state::ProgramState& state, int status) {
  console::Screen& screen = state.screen();
  screen.locate(20, 1);
  screen.writeLine("7660 - ERROR DETECTED IN SEARCHING INDEX - CODE: " + console::plainNumber(status));
  writeAt(screen, 22, 1, "Push any key for non-indexed search... ");
  state.console.waitKey();
  screen.locate(20, 20);
  for (int line = 0; line < 3; ++line) screen.writeLine(std::string(79, ' '));
}

void reportStepFault(state::ProgramState& state, int status) {
  console::Screen& screen = state.screen();
  screen.locate(19, 1);
  screen.writeLine("CAN'T FIND ANY OTHER MATCHING ENTRY IN INDEX.  CODE:" + console::plainNumber(status));
  writeAt(screen, 20, 1, "Push any key for menu... ");
  state.console.waitKey();
}

}  // namespace kornix::search
