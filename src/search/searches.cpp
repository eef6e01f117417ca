/*
 * Prepares the two kinds of search and hands both to the same job runner. A normal search looks
 * for an early Esc, stores the criteria, settles the report's file name and header, and last picks
 * the source of candidates: an index look-up or a sequential scan. The deleted search goes
 * straight to the scan and has no criteria test. Both end in runMatches, and what the job answers
 * is returned unchanged as the next step.
 */
#include "search/searches.h"

#include "catalog/level.h"
#include "index/indexed_lookup.h"
#include "report/report_output.h"
#include "search/criteria.h"
#include "search/job.h"
#include "search/job_screens.h"
#include "search/presenters.h"
#include "search/report_file_dialog.h"
#include "search/search_screen_places.h"

namespace kornix::search {

namespace {

using catalog::Field;
using state::Continuation;

// The indexed search's look-up, when the search uses the indexes and a key criterion is given.
std::optional<index::IndexedLookup> indexedLookup(const state::SearchCriteria& criteria) {
  const auto keyCriterion = [&criteria](Field field) {
    return index::KeyCriterion{criteria[field].text, criteria[field].active};
  };
  return index::chooseIndexedLookup({keyCriterion(Field::Title), keyCriterion(Field::Stars),
                                     keyCriterion(Field::Director)});
}

Continuation runMatches(state::ProgramState& state, JobKind kind, bool usesIndexes,
                        std::unique_ptr<CandidateSource> source) {
  // The job gets a bare pointer to the presenter, so this owner has to live until runJob returns.
  // The source is moved in and belongs to the job.
  const std::unique_ptr<Presenter> presenter = matchPresenter(state);
  Job job;
  job.kind = kind;
  job.usesIndexes = usesIndexes;
  job.source = std::move(source);
  // A deleted search leaves the test unset, so criteria kept from an earlier search cannot narrow
  // it.
  if (kind == JobKind::Search) job.test.emplace(state.search.criteria, state.catalog.level);
  job.presenter = presenter.get();
  return runJob(state, job);
}

}  // namespace

Continuation runNormalSearch(state::ProgramState& state, IndexUse indexUse) {
  terminal::Screen& screen = state.screen();
  writeMessage(screen, place::JobStateRow, "SEARCH IN PROGRESS     ");
  blankMessage(screen, place::JobStateRow + 1);
  state.form.setMode(state::FormMode::SearchHit);
  // Esc at this point leaves before the criteria are collected or a report file name is asked for.
  const auto typed = state.console.pollKey();
  if (typed && typed->is(terminal::keycode::Esc)) {
    state.console.discardKey();  // the Enter of F10 would run the menu's first item
    return Continuation::MainMenu;
  }
  for (int row = place::FirstPromptRow; row <= place::LastPromptRow; ++row) blankAt(screen, row, 1, place::PromptWidth);
  if (catalog::usesSecondFile(state.catalog.level)) {
    state.inverseColours();
    writeAt(screen, 20, 50, " PgDn - NEXT PAGE   ");
    state.normalColours();
  }
  // Stored before the header, the look-up and the job's test are made, since the look-up and the
  // test read them from the state.
  state.search.criteria = collectCriteria(state.form.grid, state.catalog.level);

  const state::OutputMode mode = state.report.outputMode;
  if (report::goesToReportFile(mode)) askReportFileName(state);
  if (mode == state::OutputMode::Monitor) state.report.pageLineCount = 0;
  report::outputCriteriaHeader(state);

  const bool usesIndexes = indexUse == IndexUse::AsSwitched && state.settings.indexesOn();
  // With the indexes on but no look-up chosen, the search falls through to the sequential scan
  // below, and the job is still told that usesIndexes is true.
  if (const auto lookup = usesIndexes ? indexedLookup(state.search.criteria) : std::nullopt) {
    return runMatches(state, JobKind::Search, usesIndexes,
                      std::make_unique<IndexedCandidates>(state.catalog.dataFiles, state.indexes, state.search, *lookup));
  }
  return runMatches(state, JobKind::Search, usesIndexes, startSequentialScan(state));
}

Continuation runDeletedSearch(state::ProgramState& state) {
  state.form.setMode(state::FormMode::DeletedHit);
  writeMessage(state.screen(), place::JobStateRow, "FINDING DELETED ENTRIES ");
  blankMessage(state.screen(), place::JobStateRow + 1);
  state.report.pageLineCount = 0;
  if (report::goesToReportFile(state.report.outputMode)) askReportFileName(state);
  return runMatches(state, JobKind::DeletedSearch, false, startSequentialScan(state));
}

}  // namespace kornix::search
