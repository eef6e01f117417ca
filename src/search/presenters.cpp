#include "search/presenters.h"

#include <utility>

#include "catalog/level.h"
#include "form/entry_save.h"
#include "form/form_pages.h"
#include "form/form_session.h"
#include "form/key_loop.h"
#include "form/working_copy.h"
#include "report/report_output.h"
#include "search/job_screens.h"
#include "search/search_screen_places.h"
#include "state/field_text.h"
#include "text/format.h"

namespace kornix::search {

namespace {

using form::FormAction;
using state::Continuation;

// `PresentMatch`'s first steps on the form: form page 1 with the cursor on the TITLE row.
void preparePageOne(state::ProgramState& state) { state.form.turnToPageOne({4, 17}); }

// `PresentMatch`'s first steps on the screen, whatever the output: display page 1, the result screen's legend,
// the messages taken away.
void prepareScreen(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  if (!state.settings.singlePageMode) screen.setPages(1, 1);
  state.normalColours();
  blankAt(screen, 21, 1, 40);
  blankAt(screen, place::LegendRow, 1, 66);
  blankMessage(screen, place::FirstMessageRow);
  blankMessage(screen, place::FirstMessageRow + 1);
  state.inverseColours();
  writeAt(screen, place::LegendRow, 1, " F1 - SEARCH AGAIN ");
  writeAt(screen, place::LegendRow, 49, " F9 - END SEARCH ");
  writeAt(screen, place::LegendRow, 27, " F5 - SAVE CHANGES ");
  state.normalColours();
  screen.setCursorVisible(true);
  blankMessage(screen, place::JobStateRow);
  blankMessage(screen, place::JobStateRow + 1);
}

}  // namespace

// `OutputEntryToPrinter` and `OutputEntryToFile` (and the range listing's load in MONITOR): the entry to the
// report as its `FieldText` reads. The screen shows it, through the form, when it is next looked at; on single
// sheets that is at once, as the prompt for a new sheet may come during the output. A DISK report at COLLECTOR
// looks for Esc after each entry, which stops the job.
Answer ReportedEntries::present(std::uint32_t entry, const catalog::CatalogRecord& record) {
  preparePage(entry);
  unseen_ = record;
  unseenEntry_ = entry;
  if (state_.report.outputMode == state::OutputMode::Single) reveal();
  state::takeFieldTexts(texts_, record, state_.catalog.level);
  report::outputEntry(state_, {texts_, state_.catalog.labels, state_.catalog.level, entry});
  const bool looksForEsc =
      state_.report.outputMode == state::OutputMode::Disk && !catalog::usesSecondFile(state_.catalog.level);
  if (looksForEsc && typeAhead_.due()) {
    reveal();
    const auto typed = state_.console.pollTypedAhead();
    if (typed && typed->is(terminal::keycode::Esc)) return Answer::end(Continuation::SearchScreen);
  }
  return Answer::next();
}

void ReportedEntries::reveal() {
  if (!unseenEntry_) return;
  showOnScreen(*std::exchange(unseenEntry_, std::nullopt));
}

void MatchToReport::preparePage(std::uint32_t) { preparePageOne(state_); }

void MatchToReport::showOnScreen(std::uint32_t entry) {
  prepareScreen(state_);
  form::showEntry(state_, unseen_);
  state_.screen().setCursorVisible(false);
  writeAt(state_.screen(), place::TitleRow, place::EntryColumn, text::formatNumber(" ENTRY: #########,", entry));
}

void ListedEntry::showOnScreen(std::uint32_t entry) {
  form::showLoadedEntry(state_, unseen_);
  writeAt(state_.screen(), place::TitleRow, place::EntryColumn, text::formatNumber("LISTING:#########,", entry));
}

Answer ResultScreen::present(std::uint32_t, const catalog::CatalogRecord& record) {
  preparePageOne(state_);
  prepareScreen(state_);
  form::drawFormPage(state_, 1);
  form::showEntry(state_, record);
  state_.normalColours();
  form::resumeForm(state_);
  for (;;) {
    switch (form::runKeyLoop(state_)) {
      case FormAction::SearchAgain: return Answer::next();
      case FormAction::SearchBackwards: return {Answer::Kind::Previous};
      case FormAction::Save: return {Answer::Kind::Save};
      case FormAction::PrintShownEntry: form::printShownEntry(state_); break;
      case FormAction::ResetSearch: return Answer::end(Continuation::SearchScreen);
      case FormAction::EndListing:
        endOfListing(state_);
        return Answer::end(Continuation::SearchScreen);
      case FormAction::Leave: return Answer::end(form::leaveForm(state_));
      default: break;
    }
  }
}

std::optional<Continuation> ResultScreen::save(form::IndexUpkeep upkeep) {
  if (form::saveEntry(state_, upkeep) != form::SaveOutcome::Saved) return Continuation::StartOver;
  return std::nullopt;
}

std::unique_ptr<Presenter> matchPresenter(state::ProgramState& state) {
  if (state.report.outputMode == state::OutputMode::Monitor) return std::make_unique<ResultScreen>(state);
  return std::make_unique<MatchToReport>(state);
}

}  // namespace kornix::search
