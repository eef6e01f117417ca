/*
 * Has a leftover journal dealt with at start-up and tells the user the outcome. The store does the
 * work and answers with a finding or throws JournalRefused; each outcome but Nothing becomes a
 * screen. An empty answer lets start-up go on, while a refused journal ends the program.
 */
#include "startup/leftover_change.h"

#include <cctype>
#include <string>
#include <vector>

#include "index/index_set.h"
#include "store/catalog_journal.h"
#include "store/journal_refused.h"

namespace kornix::startup {
namespace {

// Writes from row 5 on and waits for a key, whichever it is, then clears the screen for what
// follows.
void tell(state::ProgramState& state, const std::vector<std::string>& lines, const std::string& prompt) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  screen.locate(5, 1);
  for (const std::string& line : lines) screen.writeLine(line);
  screen.write(prompt);
  state.console.waitKey();
  screen.clear();
}

}  // namespace

std::optional<state::Continuation> putBackLeftoverChange(state::ProgramState& state) {
  const index::IndexNames indexes = index::indexNamesFor(state.settings.dataFileName);
  const std::string& dataFile = state.catalog.names.dataFile;
  store::RollbackJournal::PutBack found;
  try {
    found = store::putBackLeftoverChange(state.catalog.names, state.platform.drives, indexes.names);
  } catch (const store::JournalRefused& refused) {
    state.indexes.close();
    std::string why = refused.why();
    // Makes the reason start like a sentence. It needs at least one character, and the cast
    // matters because toupper is undefined for negative char values.
    why.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(why.front())));
    tell(state,
         {"THE JOURNAL " + refused.journal() + " OF A CHANGE TO " + dataFile + " WAS NOT PLAYED BACK:", "", why + ".",
          "Nothing was changed.", refused.whatToDo(), ""},
         "Push any key to exit... ");
    return state::Continuation::EndAtOnce;
  }
  switch (found.found) {
    case store::RollbackJournal::Found::Nothing:
      return std::nullopt;
    case store::RollbackJournal::Found::PutBack:
      tell(state,
           {"THE LAST CHANGE TO " + dataFile + " WAS CUT OFF BEFORE IT WAS DONE.", "",
            "ITS FILES HAVE BEEN PUT BACK AS THEY WERE BEFORE IT.", ""},
           "Push any key to continue... ");
      return std::nullopt;
    // Leaves the switch for the screen below, which names the file the journal was set aside as.
    case store::RollbackJournal::Found::SetAside:
      break;
  }
  tell(
      state,
      {"THE JOURNAL OF " + dataFile + " BELONGS TO A CHANGE ALREADY DONE OR UNDONE", "",
       "THROUGH ANOTHER NAME OF ITS FILES: IT WAS SET ASIDE AS " + found.setAsideAs + ".", "NOTHING WAS PUT BACK.", ""},
      "Push any key to continue... ");
  return std::nullopt;
}

}  // namespace kornix::startup
