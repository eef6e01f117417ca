#include "search/presenters.h"

#include <utility>

#include "catalog/level.h"
#include "console/format.h"
#include "form/entry_save.h"
#include "form/form_pages.h"
#include "form/form_session.h"
#include "form/key_loop.h"
#include "form/working_copy.h"
#include "report/report_output.h"
#include "search/job_screens.h"

namespace kornix::search {

namespace {

using form::FormAction;
using state::Continuation;

// `PresentMatch`'s first steps on the form: form page 1 with the cursor on the TITLE row.
void preparePageOne(state::ProgramState& state) { state.form.turnToPageOne({4, 17}); }

// `PresentMatch`'s first steps on the screen, whatever the output: display page 1, the result screen's legend,
// the messages taken away.
void prepareScreen(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  if (!state.settings.singlePageMode) screen.setPages(1, 1);
  state.normalColours();
  blankAt(screen, 21, 1, 40);
  blankAt(screen, 25, 1, 66);
  blankAt(screen, 14, 48, 30);
  blankAt(screen, 15, 48, 30);
  state.inverseColours();
  writeAt(screen, 25, 1, " F1 - SEARCH AGAIN ");
  writeAt(screen, 25, 49, " F9 - END SEARCH ");
  writeAt(screen, 25, 27, " F5 - SAVE CHANGES ");
  state.normalColours();
  screen.setCursorVisible(true);
  blankAt(screen, 16, 48, 30);
  blankAt(screen, 17, 48, 30);
}

}  // namespace

// `OutputEntryToPrinter` and `OutputEntryToFile` (and the range listing's load in MONITOR): the entry loaded
// into the form, then to the report. The screen shows it when it is next looked at; on single sheets that is
// at once, as the prompt for a new sheet may come during the output. A DISK report at COLLECTOR looks for Esc
// after each entry, which stops the job.
Answer ReportedEntries::present(std::uint32_t entry) {
  preparePage(entry);
  form::loadEntry(state_, entry, form::LoadDisplay::Unseen);
  unseen_ = entry;
  if (state_.report.outputMode == state::OutputMode::Single) reveal();
  report::outputLoadedEntry(state_);
  const bool looksForEsc =
      state_.report.outputMode == state::OutputMode::Disk && !catalog::usesSecondFile(state_.catalog.level);
  if (looksForEsc && typeAhead_.due()) {
    reveal();
    const auto typed = state_.console.pollTypedAhead();
    if (typed && typed->is(console::keycode::Esc)) return Answer::end(Continuation::SearchScreen);
  }
  return Answer::next();
}

void ReportedEntries::reveal() {
  if (!unseen_) return;
  showOnScreen(*std::exchange(unseen_, std::nullopt));
}

void MatchToReport::preparePage(std::uint32_t) { preparePageOne(state_); }

void MatchToReport::showOnScreen(std::uint32_t entry) {
  prepareScreen(state_);
  form::writeEntryNumber(state_);
  form::showUnseenEntry(state_);
  state_.screen().setCursorVisible(false);
  writeAt(state_.screen(), 1, 60, console::formatNumber(" ENTRY: #########,", entry));
}

void ListedEntry::showOnScreen(std::uint32_t entry) {
  form::showUnseenEntry(state_);
  writeAt(state_.screen(), 1, 60, console::formatNumber("LISTING:#########,", entry));
}

Answer ResultScreen::present(std::uint32_t entry) {
  preparePageOne(state_);
  prepareScreen(state_);
  form::drawFormPage(state_, 1);
  form::loadEntry(state_, entry);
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

// F7, F8 and the non-indexed search after an offer switch the indexes off for their scan only; a save still
// brings the indexes in step when the settings have them on and all three are open, or indexed searches would
// miss the change.
std::optional<Continuation> ResultScreen::save() {
  const index::IndexSet& indexes = state_.indexes;
  const bool indexesUsable = state_.settings.startupIndexSwitch == 1 && indexes.member(1).handle &&
                             indexes.member(2).handle && indexes.member(3).handle;
  const form::IndexUpkeep upkeep = indexesUsable ? form::IndexUpkeep::Update : form::IndexUpkeep::AsSwitched;
  if (form::saveEntry(state_, upkeep) == form::SaveOutcome::IndexFailed) return Continuation::StartOver;
  return std::nullopt;
}

std::unique_ptr<Presenter> matchPresenter(state::ProgramState& state) {
  if (state.report.outputMode == state::OutputMode::Monitor) return std::make_unique<ResultScreen>(state);
  return std::make_unique<MatchToReport>(state);
}

}  // namespace kornix::search
