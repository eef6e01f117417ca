/*
 * Turns the outcome of reopening the index set into what the user sees. The index being off is a
 * passing note on the current screen, while the two outcomes that need the user to act replace the
 * screen and hold it until a key is pressed.
 */
#include "menu/index_set_messages.h"

namespace kornix::menu {

namespace {

// Neither clears nor waits, so the rest of the screen stays and the caller goes straight on.
void showIndexOff(console::Screen& screen) {
  screen.locate(25, 1);
  screen.write(" THE INDEX IS OFF... ");
}

void showUnusableIndexes(console::Console& console) {
  console::Screen& screen = console.screen();
  screen.clear();
  screen.locate(22, 1);
  screen.writeLines({"CAN'T USE and/or FIND THE INDEXES", "", "GO TO THE UTILITIES AND EITHER TURN ON", "",
                     "THE INDEX FEATURE OR REBUILD YOUR INDEXES.", "", ""});
  screen.write("Push any key to continue... ");
  // Without the wait, whatever is drawn next could wipe the message before it is read.
  console.waitKey();
}

void showNumberInName(console::Console& console, const std::string& dataFileName) {
  console::Screen& screen = console.screen();
  screen.clear();
  screen.locate(5, 1);
  screen.writeLine("You are using filename: " + dataFileName);
  screen.writeLines({"", "Numbers may not be used in a filename.", ""});
  screen.write("Push any key for menu... ");
  console.waitKey();
}

}  // namespace

void showIndexSetOutcome(console::Console& console, index::IndexSet::Outcome outcome,
                         const std::string& dataFileName) {
  // There is no default branch: an outcome added to the enum shows nothing until it gets a case
  // here.
  switch (outcome) {
    case index::IndexSet::Outcome::Opened:
      return;
    case index::IndexSet::Outcome::Off:
      return showIndexOff(console.screen());
    case index::IndexSet::Outcome::Unusable:
      return showUnusableIndexes(console);
    case index::IndexSet::Outcome::NumberInName:
      return showNumberInName(console, dataFileName);
  }
}

}  // namespace kornix::menu
