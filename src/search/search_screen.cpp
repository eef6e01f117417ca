/*
 * Runs the search screen from its setup to the key that leaves it. `runSearchScreen` resets the
 * search, opens an empty criteria form and then turns each action of the form's key loop into a
 * command. Help and the output mode are handled in place; a search, a listing or leaving returns
 * the continuation that says where the program goes. The jobs find the output mode, the search
 * start and the criteria in the shared `ProgramState`.
 */
#include "search/search_screen.h"

#include "form/form_pages.h"
#include "form/form_session.h"
#include "form/key_loop.h"
#include "form/working_copy.h"
#include "search/alphabetical_listing.h"
#include "search/job_screens.h"
#include "search/range_listing.h"
#include "search/search_screen_places.h"
#include "search/searches.h"
#include "text/format.h"

namespace kornix::search {

namespace {

using form::FormAction;
using state::Continuation;
using state::OutputMode;

// `ResetSearch`'s own part (and `OpenSearchScreen`'s edit cursor on the first cell of TITLE); the rest is
// `OpenSearchScreen`.
void resetSearch(state::ProgramState& state) {
  // Clears what a job left behind if it ended through neither `endSearch` nor `endOfListing`.
  state.search.totalValue = 0;
  state.form.turnToPageOne();
  state.form.clearPagesDrawn();
  if (!state.settings.singlePageMode) state.screen().setPages(1, 1);
}

void openSearchScreen(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  // Has to come before the index line at the end of this function, which shows the restored
  // switch.
  state.settings.restoreIndexSwitch();
  if (!state.settings.singlePageMode) screen.setPages(1, 1);
  state.console.discardKey();
  state.form.setTitle(" PRINT / SEARCH SCREEN ");
  state.normalColours();
  screen.clear();
  // An output mode chosen with F2 therefore lasts only until the screen is opened again.
  state.report.outputMode = OutputMode::Monitor;
  state.search.searchStart = 1;
  form::emptyAllSlots(state.form.grid);
  // Page 1 is drawn in `SearchSetup`; `CriteriaEntry` is set only afterwards, before the key loop
  // starts.
  state.form.setMode(state::FormMode::SearchSetup);
  form::drawFormPage(state, 1);
  writeMessage(screen, place::FirstMessageRow, "ENTER THE INFORMATION");
  writeMessage(screen, place::FirstMessageRow + 1, "TO SEARCH FOR               ");
  state.form.setMode(state::FormMode::CriteriaEntry);
  blankAt(screen, place::TitleRow, place::EntryNumberColumn, 11);
  // Only the value 1 shows as on.
  writeAt(screen, 22, 1, state.settings.indexSwitch == 1 ? "[ INDEX ON ]" : "[ INDEX OFF ]");
}

// `ToggleOutputMode`: MONITOR, CONTINUOUS, SINGLE, DISK, LINE - CP, LINE - DSK and round again, the name in the
// legend always 10 characters wide.
void toggleOutputMode(state::ProgramState& state) {
  state.console.discardKey();
  OutputMode& mode = state.report.outputMode;
  // Stepping by one relies on the enumerators being consecutive with `LineDsk` last: `Single`
  // becomes `Disk`, and `LineDsk` wraps to `Monitor`.
  mode = mode == OutputMode::LineDsk ? OutputMode::Monitor : static_cast<OutputMode>(static_cast<int>(mode) + 1);
  state.inverseColours();
  // The picture is 10 characters wide, so "SINGLE" gets 4 blanks and nothing of "CONTINUOUS"
  // remains.
  writeAt(state.screen(), place::LegendRow, 21, text::formatText("\\        \\", outputModeName(mode)));
  state.normalColours();
}

// `ShowSearchHelp`: four lines in inverse colours that stay until something overwrites them.
void showSearchHelp(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  state.inverseColours();
  screen.locate(20, 1);
  screen.writeLines({" F2 - TOGGLE OUTPUT                    :  F3 - LIST ALL ENTRIES SEQUENTIALLY ",
                     " F4 - LIST ALL ENTRIES ALPHABETICALLY  :  F6 - START NORMAL SEARCH           ",
                     " F7 - FIND DELETED ENTRIES             :  F8 - START NON-INDEXED SEARCH      "});
  // The last line goes out without a line end, leaving the cursor on row 23. The help also covers
  // the index line on row 22.
  screen.write(" F9 - CLEAR SCREEN                     :  F10 - RETURN TO THE MAIN MENU      ");
  state.normalColours();
}

}  // namespace

const char* outputModeName(OutputMode mode) {
  switch (mode) {
    case OutputMode::Monitor: return "MONITOR";
    case OutputMode::Continuous: return "CONTINUOUS";
    case OutputMode::Single: return "SINGLE";
    case OutputMode::Disk: return "DISK";
    case OutputMode::LineCp: return "LINE - CP";
    case OutputMode::LineDsk: return "LINE - DSK";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

Continuation runSearchScreen(state::ProgramState& state) {
  resetSearch(state);
  openSearchScreen(state);
  // `break` leaves only the switch, so after F2 the criteria typed so far are still on the form
  // for F6.
  for (;;) {
    switch (form::runKeyLoop(state)) {
      case FormAction::ShowSearchHelp: showSearchHelp(state); break;
      case FormAction::ToggleOutputMode: toggleOutputMode(state); break;
      case FormAction::ListRange: return listRange(state);
      case FormAction::AlphabeticalListing: return listAlphabetically(state);
      case FormAction::NormalSearch: return runNormalSearch(state, IndexUse::AsSwitched);
      case FormAction::NonIndexedSearch: return runNormalSearch(state, IndexUse::None);
      case FormAction::DeletedSearch: return runDeletedSearch(state);
      case FormAction::ResetSearch: return Continuation::SearchScreen;
      case FormAction::Leave: return form::leaveForm(state);
      default: break;
    }
  }
}

}  // namespace kornix::search
