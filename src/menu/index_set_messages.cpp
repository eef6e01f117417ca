/*
 * Turns the outcome of reopening the index set into what the user sees. The notice that the index
 * is off is written over the screen as it stands and returns at once, while the two other troubles
 * clear the screen and hold the caller until a key is pushed.
 */
#include "menu/index_set_messages.h"

#include <string>

#include "ndx/status_text.h"
#include "terminal/fitted_row.h"

namespace kornix::menu {

namespace {

void showIndexOff(terminal::Screen& screen) {
  screen.locate(25, 1);
  screen.write(" THE INDEX IS OFF... ");
}

// Which index failed and why stands on the free row above the prompt, as the error screens name the file and
// the system's reason.
constexpr int TroubleRow = 24;

void showUnusableIndexes(terminal::Console& console, const index::IndexSet::Reopened& reopened) {
  terminal::Screen& screen = console.screen();
  screen.clear();
  // These lines start on row 22 and run on past the bottom row, so the trouble is written after
  // them, by row number, once the prompt stands.
  screen.locate(22, 1);
  screen.writeLines({"CAN'T USE and/or FIND THE INDEXES", "", "GO TO THE UTILITIES AND EITHER TURN ON", "",
                     "THE INDEX FEATURE OR REBUILD YOUR INDEXES.", "", ""});
  screen.write("Push any key to continue... ");
  // Writing the trouble moves the cursor; the column behind the prompt is kept so that the cursor
  // can wait there again.
  const int promptColumn = screen.cursorColumn();
  const std::string trouble = reopened.failedFile + ": " + ndx::indexStatusText(reopened.failedStatus);
  terminal::writeAt(screen, TroubleRow, 1, terminal::fittedRow(trouble));
  screen.locate(terminal::Screen::Rows, promptColumn);
  console.waitKey();
}

void showNumberInName(terminal::Console& console, const std::string& dataFileName) {
  terminal::Screen& screen = console.screen();
  screen.clear();
  screen.locate(5, 1);
  screen.writeLine("You are using filename: " + dataFileName);
  screen.writeLines({"", "Numbers may not be used in a filename.", ""});
  screen.write("Push any key for menu... ");
  console.waitKey();
}

}  // namespace

void showIndexSetOutcome(terminal::Console& console, const index::IndexSet::Reopened& reopened,
                         const std::string& dataFileName) {
  switch (reopened.outcome) {
    case index::IndexSet::Outcome::Opened:
      return;
    case index::IndexSet::Outcome::Off:
      return showIndexOff(console.screen());
    case index::IndexSet::Outcome::Unusable:
      return showUnusableIndexes(console, reopened);
    case index::IndexSet::Outcome::NumberInName:
      return showNumberInName(console, dataFileName);
  }
}

}  // namespace kornix::menu
