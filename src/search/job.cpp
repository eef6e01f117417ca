#include "search/job.h"

#include <algorithm>

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"
#include "report/report_output.h"
#include "search/job_screens.h"
#include "search/search_screen_places.h"
#include "search/type_ahead.h"
#include "state/field_text.h"

namespace kornix::search {

namespace {

using state::Continuation;
using Kind = Candidate::Kind;
namespace key = terminal::keycode;

// One run of a job: the loop and what it keeps between candidates.
class JobRun {
 public:
  JobRun(state::ProgramState& state, Job& job) : state_(state), job_(job) {}

  Continuation run();

 private:
  std::optional<Answer> examine(std::uint32_t entry);
  std::optional<Answer> examineForSearch(std::uint32_t entry);
  bool passesCriteria(std::uint32_t entry);
  Answer presentCandidate(std::uint32_t entry);
  Answer presentRecord(std::uint32_t entry);
  form::IndexUpkeep upkeepOfSave() const;
  std::optional<Continuation> onNoEntry(const Candidate& candidate);
  // Whether the data files hold the entry an index names: a record number beyond them is damage.
  bool holdsEntry(std::uint32_t entry) const {
    return entry <= state_.catalog.dataFiles.recordCount() && entry <= catalog::HighestEntryNumber;
  }
  std::optional<Continuation> offerNonIndexedSearch();
  void switchToSequentialScan();
  void goOn();
  void revealScreen();

  std::optional<Answer> keysDuringScan(std::uint32_t entry);
  std::optional<Answer> keysDuringRangeListing();
  std::optional<Answer> keysDuringAlphabeticalListing();
  std::optional<Continuation> keysWhileReadingAhead();

  state::ProgramState& state_;
  Job& job_;
  TypeAheadCheck typeAhead_;
  catalog::CatalogRecord record_;  // of the entry presented last
  Direction direction_ = Direction::Next;
  bool showsProgress_ = false;  // a sequential scan shows the entry it examines
  bool searchingDue_ = false;   // "SEARCHING..." is to be shown when the screen is next looked at
};

Continuation JobRun::run() {
  showsProgress_ = job_.source->scansByNumber() && job_.kind != JobKind::RangeListing;
  std::optional<std::uint32_t> showAgain;
  for (;;) {
    std::uint32_t entry = 0;
    std::optional<Answer> answer;
    if (showAgain) {
      entry = *std::exchange(showAgain, std::nullopt);
      state_.catalog.dataFiles.readInto(entry, record_);  // as saved
      answer = presentRecord(entry);
    } else {
      const Candidate candidate = job_.source->next(std::exchange(direction_, Direction::Next));
      if (candidate.kind != Kind::Entry) {
        if (const auto then = onNoEntry(candidate)) return *then;
        continue;
      }
      entry = candidate.entry;
      // An index may name any number, the entries by number are those of their range.
      if (!job_.source->scansByNumber() && !holdsEntry(entry)) {
        revealScreen();
        reportEntryBeyondData(state_.console, entry, state_.catalog.dataFiles.recordCount());
        return Continuation::StartOver;
      }
      state_.catalog.entryNumber = entry;
      answer = examine(entry);
    }
    if (!answer) {
      searchingDue_ = true;
      continue;
    }
    switch (answer->kind) {
      case Answer::Kind::Next:
      case Answer::Kind::Previous:
        direction_ = answer->kind == Answer::Kind::Next ? Direction::Next : Direction::Previous;
        goOn();
        break;
      case Answer::Kind::Save:
        job_.source->beforeSave();
        if (const auto then = job_.presenter->save(upkeepOfSave())) return *then;
        job_.source->afterSave();
        showAgain = entry;
        break;
      case Answer::Kind::End: return answer->then;
    }
  }
}

// After an entry was presented: a search says it is searching, and after the user's answer the keys are looked
// at again at once.
void JobRun::goOn() {
  if (job_.presenter->waitsForTheUser()) typeAhead_.soon();
  searchingDue_ = job_.kind != JobKind::RangeListing;
}

// What was presented and what a search says while it searches are written on the screen only when it is about
// to be looked at: before the keys are polled or a message is written.
void JobRun::revealScreen() {
  job_.presenter->reveal();
  if (searchingDue_) showSearching(state_);
  searchingDue_ = false;
}

// The records of a candidate to present: its DAT record as the candidate source read it, the others from the
// files; a source that did not read it (a listing through an index) leaves all of them to the files, which may
// have read them ahead.
Answer JobRun::presentCandidate(std::uint32_t entry) {
  catalog::DataFiles& files = state_.catalog.dataFiles;
  const std::span<const std::uint8_t> dat = job_.source->datRecord();
  if (dat.empty()) {
    files.readInto(entry, record_);
  } else {
    record_.copyIntoPart(catalog::RecordPart::Dat, dat);
    for (const catalog::RecordPart part : {catalog::RecordPart::Da2, catalog::RecordPart::Da3}) {
      record_.copyIntoPart(part, files.viewPart(part, entry));
    }
  }
  return presentRecord(entry);
}

// `TotalValue` is the sum of the VALUE of every presentation, a saved entry shown again counting once more.
Answer JobRun::presentRecord(std::uint32_t entry) {
  state_.search.addToTotal(state::valueOf(record_));
  return job_.presenter->present(entry, record_);
}

// A save from the result screen keeps the indexes in step as the switch says while the job uses them. A job that
// leaves them aside still brings them in step when the switch has them on and all three are open, or indexed
// searches would miss the change; with one of them closed it leaves them, as the switch it searched under says.
form::IndexUpkeep JobRun::upkeepOfSave() const {
  if (job_.usesIndexes) return form::IndexUpkeep::AsSwitched;
  return state_.settings.indexesOn() && state_.indexes.allOpen() ? form::IndexUpkeep::Update : form::IndexUpkeep::Skip;
}

std::optional<Answer> JobRun::examine(std::uint32_t entry) {
  switch (job_.kind) {
    case JobKind::Search: return examineForSearch(entry);
    case JobKind::DeletedSearch: {
      if (auto stop = keysDuringScan(entry)) return stop;
      if (catalog::statusOf(job_.source->datRecord()) != catalog::entrystatus::Deleted) return std::nullopt;
      return presentCandidate(entry);
    }
    case JobKind::RangeListing: {
      const Answer answer = presentCandidate(entry);
      if (answer.kind == Answer::Kind::End) return answer;
      if (auto stop = keysDuringRangeListing()) return stop;
      return Answer::next();
    }
    case JobKind::AlphabeticalListing: {
      if (auto stop = keysDuringAlphabeticalListing()) return stop;
      return presentCandidate(entry);
    }
  }
  return std::nullopt;
}

// `TestEntry` of a normal search: an entry in use, the keys typed ahead, then the criteria. An entry that passes
// when no criterion was given at all ends the search: an empty form finds nothing.
std::optional<Answer> JobRun::examineForSearch(std::uint32_t entry) {
  if (catalog::statusOf(job_.source->datRecord()) != catalog::entrystatus::InUse) return std::nullopt;
  if (auto stop = keysDuringScan(entry)) return stop;
  if (!passesCriteria(entry)) return std::nullopt;
  if (!job_.test->anyActive()) return Answer::end(Continuation::SearchScreen);
  return presentCandidate(entry);
}

// The DA2 and DA3 records are read only for an entry that passed the tests of its DAT record, and only when
// criteria lie in them.
bool JobRun::passesCriteria(std::uint32_t entry) {
  const EntryTest& test = *job_.test;
  if (!test.passes(catalog::RecordPart::Dat, job_.source->datRecord())) return false;
  for (const catalog::RecordPart part : {catalog::RecordPart::Da2, catalog::RecordPart::Da3}) {
    if (test.tests(part) && !test.passes(part, state_.catalog.dataFiles.viewPart(part, entry))) return false;
  }
  return true;
}

std::optional<Continuation> JobRun::onNoEntry(const Candidate& candidate) {
  terminal::Screen& screen = state_.screen();
  revealScreen();
  switch (candidate.kind) {
    case Kind::Entry: break;
    case Kind::End:
      if (job_.kind == JobKind::RangeListing) {
        endOfListing(state_);
      } else {
        endSearch(state_);
      }
      return Continuation::SearchScreen;
    case Kind::NoEntry:
      writeAt(screen, place::TitleRow, place::EntryColumn, "NO ENTRY          ");
      return std::nullopt;
    case Kind::NotInIndex:
      state_.normalColours();
      writeMessage(screen, 20, "CAN'T FIND IN INDEX   ");
      return offerNonIndexedSearch();
    case Kind::NoMoreInIndex:
      blankMessage(screen, place::JobStateRow);
      writeMessage(screen, 20, "NO OTHER MATCHES IN INDEX.");
      return offerNonIndexedSearch();
    case Kind::LookupFault:
      reportLookupFault(state_.console, candidate.status);
      switchToSequentialScan();
      return std::nullopt;
    case Kind::StepFault:
      reportStepFault(state_.console, candidate.status);
      return Continuation::StartOver;
    case Kind::NotYet: return keysWhileReadingAhead();
  }
  return std::nullopt;
}

// `IndexMissOffer`: Esc ends the search, F1 starts a new entry with the criteria on the form, any other key
// searches without the index from the first entry.
std::optional<Continuation> JobRun::offerNonIndexedSearch() {
  state_.search.searchStart = 1;
  const terminal::KeyStroke answer = askIndexMissOffer(state_.console);
  if (answer.is(key::Esc)) {
    endSearch(state_);
    return Continuation::SearchScreen;
  }
  if (answer.isFunctionKey(1)) return Continuation::NewEntryFromCriteria;
  clearIndexMissOffer(state_.screen());
  switchToSequentialScan();
  return std::nullopt;
}

void JobRun::switchToSequentialScan() {
  job_.usesIndexes = false;
  state_.search.searchStart = 1;
  job_.source = startSequentialScan(state_);
  showsProgress_ = true;
}

// F9 stops the search, F8 pauses it until a key (and looks again), Esc leaves it for the main menu; other keys
// are thrown away.
std::optional<Answer> JobRun::keysDuringScan(std::uint32_t entry) {
  if (!typeAhead_.due()) return std::nullopt;
  revealScreen();
  if (showsProgress_) showScanProgress(state_.screen(), entry);
  while (const auto typed = state_.console.pollTypedAhead()) {
    if (typed->isFunctionKey(9)) return Answer::end(Continuation::SearchScreen);
    if (typed->is(key::Esc)) return Answer::end(Continuation::StartOver);
    if (!typed->isFunctionKey(8)) break;
    writeAt(state_.screen(), place::LegendRow, 25, "Push any key... ");
    state_.console.waitKey();
    blankAt(state_.screen(), place::LegendRow, 25, 16);
  }
  return std::nullopt;
}

// Esc stops the listing, F9 holds it until a key; other keys are thrown away.
std::optional<Answer> JobRun::keysDuringRangeListing() {
  if (!typeAhead_.due()) return std::nullopt;
  revealScreen();
  const auto typed = state_.console.pollTypedAhead();
  if (!typed) return std::nullopt;
  if (typed->is(key::Esc)) return Answer::end(Continuation::SearchScreen);
  if (typed->isFunctionKey(9)) state_.console.waitKey();
  return std::nullopt;
}

std::optional<Answer> JobRun::keysDuringAlphabeticalListing() {
  if (!typeAhead_.due()) return std::nullopt;
  revealScreen();
  const auto typed = state_.console.pollTypedAhead();
  if (typed && (typed->is(key::Esc) || typed->isFunctionKey(9))) return Answer::end(Continuation::SearchScreen);
  return std::nullopt;
}

// A listing that reads ahead gives no entry for a while: the keys are looked at after each part of that work.
std::optional<Continuation> JobRun::keysWhileReadingAhead() {
  typeAhead_.soon();
  if (const auto stop = keysDuringAlphabeticalListing()) return stop->then;
  return std::nullopt;
}

}  // namespace

Continuation runJob(state::ProgramState& state, Job& job) {
  const Continuation then = JobRun(state, job).run();
  // Also after a failed index step, which gives the job up: what it printed must not wait for the next report.
  report::finishReport(state);
  return then;
}

// The scan goes up to the entry count, or to the data file's last record when the count is larger (a control
// file from elsewhere or damaged): the records behind the file's end are empty, and no search finds an empty
// record, so reading them would show nothing, for as long as the count says.
std::unique_ptr<CandidateSource> startSequentialScan(state::ProgramState& state) {
  showSequentialScan(state);
  const catalog::EntryNumber last = std::min(state.catalog.entryCount, state.catalog.dataFiles.recordCount());
  return std::make_unique<EntryNumbers>(state.catalog.dataFiles, state.search.searchStart, last,
                                        EntryNumbers::Holes::PassedOver);
}

}  // namespace kornix::search
