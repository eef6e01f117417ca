#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "catalog/catalog_record.h"
#include "form/entry_save.h"
#include "search/candidates.h"
#include "search/criteria.h"
#include "state/continuation.h"
#include "state/program_state.h"

namespace kornix::search {

// The four jobs of the search screen. They differ in which candidates they take (criteria, deleted entries, all
// of them), in the keys that stop them and in how they end.
enum class JobKind {
  Search,               // F6 and F8: entries in use that match the criteria; ends with `EndSearch`
  DeletedSearch,        // F7: entries marked deleted; ends with `EndSearch`
  RangeListing,         // F3: every entry of a range; ends with "END OF LISTING"
  AlphabeticalListing,  // F4: the entries of an index in key order; ends with `EndSearch`
};

// What the user (or the output) answers to an entry presented: go on forwards or backwards, save the shown
// entry and show it again, or end the job and go where `then` says.
struct Answer {
  enum class Kind { Next, Previous, Save, End };
  Kind kind = Kind::Next;
  state::Continuation then = state::Continuation::SearchScreen;

  static Answer next() { return {Kind::Next}; }
  static Answer end(state::Continuation then) { return {Kind::End, then}; }
};

// Shows an entry that a job found, given its number and its records as the job read them: on the result screen,
// waiting for the user, or to the printer or report file.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual Answer present(std::uint32_t entry, const catalog::CatalogRecord& record) = 0;
  // Stores the shown entry as changed on the form (F5), keeping the indexes as `upkeep` says. Nothing when the
  // job goes on, else where the program goes (a failed index update ends in `StartOver`).
  virtual std::optional<state::Continuation> save(form::IndexUpkeep) { return std::nullopt; }
  // The screen is about to be looked at: what was presented without being written on it is written now.
  virtual void reveal() {}
  // The presentation waits for the user, whose next keys are then looked at at once.
  virtual bool waitsForTheUser() const { return false; }
};

// One search or listing: whether it uses the indexes, a candidate source, the tests a candidate must pass and
// the presentation of what passes. `runJob` is the one loop they all run in.
struct Job {
  JobKind kind = JobKind::Search;
  // The job's own reading of the index switch, which it never writes: F7, F8 and the non-indexed search after
  // an index miss leave the indexes aside whatever the settings say, and a save on their result screen still
  // keeps the indexes in step when the settings have them on.
  bool usesIndexes = false;
  std::unique_ptr<CandidateSource> source;
  std::optional<EntryTest> test;  // the criteria of a search
  Presenter* presenter = nullptr;
};

// Runs the job to its end: takes each candidate, tests it, presents it (counting its VALUE in `TotalValue`) and
// goes on as the answer says. Keys typed ahead are looked at a bounded number of times (F8 pauses, F9 stops, Esc
// leaves a search; Esc stops and F9 pauses a range listing; Esc and F9 stop the alphabetical listing). However
// the job ends, its report is finished (`report::finishReport`). Returns where the program goes on.
state::Continuation runJob(state::ProgramState& state, Job& job);

// The sequential scan of a search from the search start to the last entry, with its heading on the screen.
std::unique_ptr<CandidateSource> startSequentialScan(state::ProgramState& state);

}  // namespace kornix::search
