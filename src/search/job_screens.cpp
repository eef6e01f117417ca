/*
 * Writes what a running search or listing says on the search screen: headings, progress, its
 * ending and index faults. The functions keep no state of their own. The two that end a job also
 * finish the report and clear the running total. Those that ask or report something return only
 * after a key, so their text stays up until the user has answered.
 */
#include "search/job_screens.h"

#include <string>

#include "report/listing_lines.h"
#include "report/report_output.h"
#include "search/search_screen_places.h"
#include "text/format.h"

namespace kornix::search {

void showSequentialScan(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  // Only columns 1 to 67 are blanked; whatever the legend holds from column 68 on stays.
  blankAt(screen, place::LegendRow, 1, 67);
  state.inverseColours();
  writeAt(screen, place::LegendRow, 1, " F8 - PAUSE ");
  state.normalColours();
  writeAt(screen, 3, 63, "SEQUENTIAL SEARCH");
}

void showScanProgress(terminal::Screen& screen, std::uint32_t entry) {
  screen.setCursorVisible(false);
  writeAt(screen, place::TitleRow, place::EntryNumberColumn, text::formatNumber("#########,", entry));
}

void showSearching(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  state.normalColours();
  blankMessage(screen, place::JobStateRow);
  blankMessage(screen, place::JobStateRow + 1);
  screen.setCursorVisible(false);
  writeMessage(screen, place::JobStateRow, "SEARCHING...        ");
}

void endSearch(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  state.console.discardKey();
  // The total must go out before the report is finished, and both this and the total line on the
  // screen need `totalValue` before it is cleared below.
  report::outputTotal(state);
  report::finishReport(state);
  blankAt(screen, place::TitleRow, place::EntryNumberColumn, 11);
  for (const int row : {17, 18, 16}) blankMessage(screen, row);
  // `showSearching` and `showScanProgress` hid the cursor.
  screen.setCursorVisible(true);
  writeMessage(screen, 18, "NO OTHER MATCHES FOUND");
  writeMessage(screen, 19, report::totalLine(state.search.totalValue));
  blankMessage(screen, 20);
  writeMessage(screen, 20, "Push any key... ");
  state.search.totalValue = 0;
  state.console.waitKey();
}

// Unlike `endSearch`, this writes no total: the sum is dropped, so the next job counts from 0.
void endOfListing(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  report::finishReport(state);
  blankMessage(screen, place::FirstMessageRow);
  blankMessage(screen, place::FirstMessageRow + 1);
  writeMessage(screen, place::JobStateRow, "END OF LISTING");
  writeMessage(screen, place::JobStateRow + 1, "Push any key to continue... ");
  state.search.totalValue = 0;
  state.console.waitKey();
}

terminal::KeyStroke askIndexMissOffer(terminal::Console& console) {
  writeMessage(console.screen(), 21, "Push ESC, F1, or any other");
  writeMessage(console.screen(), 22, "key for non-indexed search...");
  return console.waitKey();
}

void clearIndexMissOffer(terminal::Screen& screen) {
  // Row 20 goes too, though the offer itself fills only 21 and 22.
  for (const int row : {20, 21, 22}) {
    screen.locate(row, place::MessageColumn);
    screen.writeLine(std::string(32, ' '));
  }
}

void reportLookupFault(terminal::Console& console, int status) {
  terminal::Screen& screen = console.screen();
  screen.locate(20, 1);
  screen.writeLine("7660 - ERROR DETECTED IN SEARCHING INDEX - CODE: " + text::plainNumber(status));
  writeAt(screen, 22, 1, "Push any key for non-indexed search... ");
  console.waitKey();
  screen.locate(20, 20);
  for (int line = 0; line < 3; ++line) screen.writeLine(std::string(79, ' '));
}

// Nothing is wiped after the key, as the menu follows; `reportLookupFault` blanks lines because a
// search goes on from there.
void reportStepFault(terminal::Console& console, int status) {
  terminal::Screen& screen = console.screen();
  screen.locate(19, 1);
  screen.writeLine("CAN'T FIND ANY OTHER MATCHING ENTRY IN INDEX.  CODE:" + text::plainNumber(status));
  writeAt(screen, 20, 1, "Push any key for menu... ");
  console.waitKey();
}

void reportEntryBeyondData(terminal::Console& console, std::uint32_t entry, std::uint32_t records) {
  terminal::Screen& screen = console.screen();
  screen.locate(19, 1);
  // With two ten-digit numbers, the longest a `std::uint32_t` gives, the message has 76 characters
  // and still fits a prompt row of 79.
  std::string message = "INDEX DAMAGED: A KEY NAMES ENTRY ";
  message += std::to_string(entry);
  message += ", THE DATA FILE HOLDS ";
  message += std::to_string(records);
  message += '.';
  screen.writeLine(message);
  writeAt(screen, 20, 1, "Rebuild the indexes (kornix-utility reindex).  Push any key for menu... ");
  console.waitKey();
}

}  // namespace kornix::search
