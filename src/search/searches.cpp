#include "search/searches.h"

#include "catalog/level.h"
#include "index/indexed_lookup.h"
#include "report/report_output.h"
#include "search/criteria.h"
#include "search/job.h"
#include "search/job_screens.h"
#include "search/presenters.h"
#include "search/report_file_dialog.h"

namespace kornix::search {

namespace {

using catalog::Field;
using state::Continuation;

// The indexed search's look-up, when the indexes are on and a key criterion is given.
std::optional<index::IndexedLookup> indexedLookup(const state::ProgramState& state) {
  if (state.settings.indexSwitch != 1) return std::nullopt;
  const state::SearchCriteria& criteria = state.search.criteria;
  const auto keyCriterion = [&criteria](Field field) {
    return index::KeyCriterion{criteria[field].text, criteria[field].active};
  };
  return index::chooseIndexedLookup({keyCriterion(Field::Title), keyCriterion(Field::Stars),
                                     keyCriterion(Field::Director)});
}

// F7, F8 and the non-indexed search an offer leads to switch the indexes off for their scan only: however the
// search ends, on its way to the search screen, to the main menu (Esc typed during the scan) or to the error
// handler (a report file on a drive that is not there), the switch is as it was, so that the saves after it
// keep the indexes in step.
class IndexSwitchOfTheSearch {
 public:
  explicit IndexSwitchOfTheSearch(int& indexSwitch) : indexSwitch_(indexSwitch), before_(indexSwitch) {}
  ~IndexSwitchOfTheSearch() { indexSwitch_ = before_; }
  IndexSwitchOfTheSearch(const IndexSwitchOfTheSearch&) = delete;
  IndexSwitchOfTheSearch& operator=(const IndexSwitchOfTheSearch&) = delete;

 private:
  int& indexSwitch_;
  int before_;
};

Continuation runMatches(state::ProgramState& state, JobKind kind, std::unique_ptr<CandidateSource> source) {
  const std::unique_ptr<Presenter> presenter = matchPresenter(state);
  Job job;
  job.kind = kind;
  job.source = std::move(source);
  if (kind == JobKind::Search) job.test.emplace(state.search.criteria, state.catalog.level);
  job.presenter = presenter.get();
  return runJob(state, job);
}

}  // namespace

Continuation runNormalSearch(state::ProgramState& state, IndexUse indexUse) {
  const IndexSwitchOfTheSearch keptSwitch(state.settings.indexSwitch);
  if (indexUse == IndexUse::None) state.settings.indexSwitch = 0;
  console::Screen& screen = state.screen();
  writeAt(screen, 16, 48, "SEARCH IN PROGRESS     ");
  blankAt(screen, 17, 48, 30);
  state.form.setMode(state::FormMode::SearchHit);
  const auto typed = state.console.pollKey();
  if (typed && typed->is(console::keycode::Esc)) {
    state.console.discardKey();  // the Enter of F10 would run the menu's first item
    return Continuation::MainMenu;
  }
  for (int row = 20; row <= 23; ++row) blankAt(screen, row, 1, 79);
  if (catalog::usesSecondFile(state.catalog.level)) {
    state.inverseColours();
    writeAt(screen, 20, 50, " PgDn - NEXT PAGE   ");
    state.normalColours();
  }
  state.search.criteria = collectCriteria(state.form.grid, state.catalog.level);

  const state::OutputMode mode = state.report.outputMode;
  if (report::goesToReportFile(mode)) askReportFileName(state);
  if (mode == state::OutputMode::Monitor) state.report.pageLineCount = 0;
  report::outputCriteriaHeader(state);

  if (const auto lookup = indexedLookup(state)) {
    return runMatches(state, JobKind::Search,
                      std::make_unique<IndexedCandidates>(state.catalog.dataFiles, state.indexes, state.search, *lookup));
  }
  return runMatches(state, JobKind::Search, startSequentialScan(state));
}

Continuation runDeletedSearch(state::ProgramState& state) {
  const IndexSwitchOfTheSearch keptSwitch(state.settings.indexSwitch);
  state.settings.indexSwitch = 0;
  state.form.setMode(state::FormMode::DeletedHit);
  writeAt(state.screen(), 16, 48, "FINDING DELETED ENTRIES ");
  blankAt(state.screen(), 17, 48, 30);
  state.report.pageLineCount = 0;
  if (report::goesToReportFile(state.report.outputMode)) askReportFileName(state);
  return runMatches(state, JobKind::DeletedSearch, startSequentialScan(state));
}

}  // namespace kornix::search
