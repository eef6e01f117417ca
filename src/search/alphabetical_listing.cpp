/*
 * Runs the listing of all entries in the order of one index, by title, star or director. The
 * indexes are reopened before the user chooses one, and a walk over the chosen index is then set
 * on its first key or on the first key that fits the criterion. Only when that start is found does
 * the heading go out and a job take over the walk to present the entries. The result tells the
 * caller whether to start over or to go back to the search screen.
 */
#include "search/alphabetical_listing.h"

#include <string>

#include "index/index_keys.h"
#include "index/index_walk.h"
#include "index/indexed_lookup.h"
#include "menu/index_set_messages.h"
#include "ndx/index_engine.h"
#include "report/report_output.h"
#include "search/candidates.h"
#include "search/criteria.h"
#include "search/job.h"
#include "search/job_screens.h"
#include "search/presenters.h"
#include "search/search_screen_places.h"

namespace kornix::search {

namespace {

using state::Continuation;
namespace status = ndx::status;

// Waits for a key, so that the text can be read before the caller starts over.
void refuseWithoutIndexes(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  writeAt(screen, 5, 10, "INDEXING IS REQUIRED FOR THIS FUNCTION.");
  writeAt(screen, 7, 10, "THE INDEX IS OFF OR THERE IS NO INDEX FOR THE");
  writeAt(screen, 9, 10, "SELECTED CATALOG FILE.");
  writeAt(screen, 12, 10, "Push any key for menu... ");
  state.console.waitKey();
}

// `ReopenIndexSet`, as every start-up pass does it, with what it has to say.
void reopenIndexes(state::ProgramState& state) {
  const index::IndexSet::Reopened reopened = state.indexes.reopen(state.settings.dataFileName, state.settings.indexSwitch);
  // The setting may change here, which is why refuseClosedMember looks at the switch again.
  state.settings.keepIndexSwitchOf(reopened);
  menu::showIndexSetOutcome(state.console, reopened, state.settings.dataFileName);
}

// The member chosen with F1, F2 or F3; nothing for Esc.
std::optional<int> chooseMember(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  for (;;) {
    // Runs again after a key that is not on offer, so the choices are drawn afresh until F1, F2,
    // F3 or Esc is pressed.
    for (int row = 19; row <= 23; ++row) blankAt(screen, row, 1, 79);
    writeMessage(screen, 19, "LIST ALL ENTRIES:");
    writeMessage(screen, 21, "F1 - Alphabetically by Title ");
    writeMessage(screen, 22, "F2 - Alphabetically by Star(s).");
    writeMessage(screen, 23, "F3 - Alphabetically by Director");
    const terminal::KeyStroke key = state.console.waitKey();
    if (key.is(terminal::keycode::Esc)) return std::nullopt;
    // The number of the function key is also the number of the index member: 1 for title, 2 for
    // stars, 3 for director.
    for (int member = 1; member <= 3; ++member) {
      if (key.isFunctionKey(member)) return member;
    }
  }
}

void showSorting(state::ProgramState& state, int member) {
  terminal::Screen& screen = state.screen();
  blankAt(screen, place::LegendRow, 1, 79);
  for (int row = 19; row <= 23; ++row) blankAt(screen, row, 47, 32);
  screen.setCursorVisible(true);
  constexpr const char* Sorted[] = {"TITLE...", "STAR(s)... ", "DIRECTOR... "};
  // The member must be 1 to 3, as chooseMember returns it; member 2 picks the second text,
  // "STAR(s)... ".
  writeMessage(screen, 22, std::string("SORTING BY ") + Sorted[member - 1]);
}

// The chosen member is not open: back to the menu, saying so when the indexes were meant to be on.
Continuation refuseClosedMember(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.locate(20, 48);
  // The switch was not 0 when the listing began, so 0 here means that it changed on the way, as
  // reopening the indexes can do; the return is then made without a message.
  if (state.settings.indexSwitch == 0) return Continuation::StartOver;
  screen.write("THERE IS NO INDEX FILE FOR");
  writeMessage(screen, 21, "THE SELECTED DATA FILE.");
  writeMessage(screen, 22, "Push any key for menu... ");
  state.console.waitKey();
  return Continuation::StartOver;
}

// `FindInIndex` for the listing's start: the index stands on the first key that begins with the criterion.
bool findStart(state::ProgramState& state, index::IndexWalk& walk, const state::Criterion& criterion) {
  // The text is cut to the member's key first, as the index is searched by key. The walk is passed
  // by reference and keeps the position found, from which the job goes on. A status other than Ok
  // is shown as not found.
  if (findInIndex(walk, state.search, index::cutToIndexKey(criterion.text, walk.member())) == status::Ok) return true;
  writeAt(state.screen(), 22, 1, "NOT FOUND IN INDEX.  Push any key... ");
  state.console.waitKey();
  return false;
}

}  // namespace

Continuation runAlphabeticalListing(state::ProgramState& state) {
  state.form.clearPagesDrawn();
  state.normalColours();
  // Tested before anything is reopened, so with the switch at 0 the user sees only the refusal.
  if (state.settings.indexSwitch == 0) {
    refuseWithoutIndexes(state);
    return Continuation::StartOver;
  }
  reopenIndexes(state);
  const auto member = chooseMember(state);
  if (!member) return Continuation::StartOver;
  state.search.currentIndex = *member;
  state.form.setMode(state::FormMode::IndexChoice);
  state.search.criteria = collectCriteria(state.form.grid, state.catalog.level, true);
  showSorting(state, *member);

  index::IndexWalk walk(state.indexes, *member);
  // Asked for even when a criterion will move the walk, because it tells a closed index, an empty
  // one and a fault apart before any search in it.
  const int first = walk.first();
  if (first == status::NotOpen) return refuseClosedMember(state);
  if (first == status::NoMoreEntries) {
    // An empty index is no fault: the search ends in the usual way, without a heading or a job.
    endSearch(state);
    return Continuation::SearchScreen;
  }
  if (first != status::Ok) {
    reportStepFault(state.console, first);
    return Continuation::StartOver;
  }
  // Only the criterion on the field this index is ordered by can set the start, such as the title
  // for member 1. When it is inactive the walk stays on the first key.
  const state::Criterion& criterion = state.search.criteria[index::keyField(*member)];
  if (criterion.active && !findStart(state, walk, criterion)) return Continuation::SearchScreen;

  state.form.setMode(state::FormMode::AlphabeticalHit);
  // Comes after the start is found, so a failed search leaves no heading on paper or in the file.
  report::outputListingHeading(state);
  // Owned here, while the job holds a plain pointer to it, so it has to live until runJob returns.
  const std::unique_ptr<Presenter> presenter = matchPresenter(state);
  Job job;
  job.kind = JobKind::AlphabeticalListing;
  job.usesIndexes = true;
  // A listing to the printer or a file reads ahead; on the screen it waits for the user at every entry.
  catalog::DataFiles* readAhead =
      state.report.outputMode == state::OutputMode::Monitor ? nullptr : &state.catalog.dataFiles;
  // The walk moves into the job's source with its position and must not be used here afterwards.
  job.source = std::make_unique<IndexOrder>(std::move(walk), readAhead);
  job.presenter = presenter.get();
  return runJob(state, job);
}

}  // namespace kornix::search
