#include "search/presenters.h"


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

// `PresentMatch`'s first steps, whatever the output: display page 1, the result screen's legend, the messages
// taken away.
void prepareToPresent(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  if (!state.settings.singlePageMode) screen.setPages(1, 1);
  state.form.formPage = 1;
  state.normalColours();
  blankAt(screen, 21, 1, 40);
  state.form.cursor = {4, 17};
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

// `OutputEntryToPrinter` and `OutputEntryToFile` (and the range listing's load in MONITOR): the entry loaded
// into the form, then to the report. A DISK report at COLLECTOR looks for Esc after each entry, which stops the
// job.
Answer loadAndOutput(state::ProgramState& state, std::uint32_t entry, TypeAheadCheck& typeAhead) {
  form::loadEntry(state, static_cast<float>(entry));
  report::outputLoadedEntry(state);
  const bool looksForEsc = state.report.outputMode == state::OutputMode::Disk && !catalog::usesSecondFile(state.catalog.level);
  if (looksForEsc && typeAhead.due()) {
    const auto typed = state.console.pollKey();
    if (typed && typed->is(console::keycode::Esc)) return Answer::end(Continuation::SearchScreen);
  }
  return Answer::next();
}

}  // namespace

Answer ResultScreen::present(std::uint32_t entry) {
  prepareToPresent(state_);
  form::drawFormPage(state_, 1);
  form::loadEntry(state_, static_cast<float>(entry));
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
  int& indexSwitch = state_.settings.indexSwitch;
  const bool indexesOpen = state_.indexes.member(1).handle && state_.indexes.member(2).handle &&
                           state_.indexes.member(3).handle;
  const int scanSwitch = indexSwitch;
  if (state_.settings.startupIndexSwitch == 1 && indexesOpen) indexSwitch = 1;
  const form::SaveOutcome outcome = form::saveEntry(state_);
  indexSwitch = scanSwitch;
  if (outcome == form::SaveOutcome::IndexFailed) return Continuation::StartOver;
  return std::nullopt;
}

Answer MatchToReport::present(std::uint32_t entry) {
  prepareToPresent(state_);
  const Answer answer = loadAndOutput(state_, entry, typeAhead_);
  state_.screen().setCursorVisible(false);
  writeAt(state_.screen(), 1, 60, console::formatNumber(" ENTRY: #########,", entry));
  return answer;
}

Answer ListedEntry::present(std::uint32_t entry) { return loadAndOutput(state_, entry, typeAhead_); }

std::unique_ptr<Presenter> matchPresenter(state::ProgramState& state) {
  if (state.report.outputMode == state::OutputMode::Monitor) return std::make_unique<ResultScreen>(state);
  return std::make_unique<MatchToReport>(state);
}

}  // namespace kornix::search
