#include "search/candidates.h"

#include <algorithm>
#include <vector>

#include "ndx/index_engine.h"

namespace kornix::search {

namespace {

using Kind = Candidate::Kind;
namespace status = ndx::status;

// Where a step that found no entry leaves a walk through the index: at its end, or at a fault.
Candidate endOfWalk(int stepped) {
  if (stepped == status::NoMoreEntries) return {Kind::End};
  return {Kind::StepFault, 0, stepped};
}

}  // namespace

Candidate EntryNumbers::next(Direction) {
  if (holes_ == Holes::PassedOver && next_ <= last_) {
    const std::optional<catalog::EntryNumber> stored = files_.nextStoredEntry(static_cast<catalog::EntryNumber>(next_));
    next_ = stored ? *stored : last_ + 1;
  }
  if (next_ > last_) return {Kind::End};
  const auto entry = static_cast<std::uint32_t>(next_++);
  dat_ = files_.viewDat(entry);
  return {Kind::Entry, entry};
}

int findInIndex(index::IndexWalk& walk, state::SearchState& search, const std::string& text) {
  search.currentIndex = walk.member();
  search.searchKey = text;
  search.lastSearchKey = text;
  const int found = walk.find(text);
  search.lastSearchIndex = walk.member();
  return found;
}

IndexedCandidates::IndexedCandidates(catalog::DataFiles& files, index::IndexSet& indexes, state::SearchState& search,
                                     const index::IndexedLookup& lookup)
    : files_(files), search_(search), walk_(indexes, lookup.member), lookedFor_(lookup.searchKey) {}

Candidate IndexedCandidates::next(Direction direction) {
  if (!looked_) {
    looked_ = true;
    const int found = findInIndex(walk_, search_, lookedFor_);
    if (found == status::KeyNotFound || found == status::NoMoreEntries) return {Kind::NotInIndex};
    if (found != status::Ok) return {Kind::LookupFault, 0, found};
    if (walk_.record() > 0) return entryAt(walk_.record(), false);
  }
  int stepped;
  do {
    stepped = direction == Direction::Next ? walk_.next() : walk_.previous();
  } while (stepped == status::Ok && walk_.record() <= 0);
  if (stepped == status::NoMoreEntries) return {Kind::NoMoreInIndex};
  if (stepped != status::Ok) return {Kind::StepFault, 0, stepped};
  return entryAt(walk_.record(), true);
}

Candidate IndexedCandidates::entryAt(std::int32_t record, bool mustHoldKey) {
  const auto entry = static_cast<std::uint32_t>(record);
  dat_ = files_.readPart(catalog::RecordPart::Dat, entry);
  if (mustHoldKey && !index::keyFieldHolds(dat_->bytes(), walk_.member(), search_.searchKey)) {
    return {Kind::NoMoreInIndex};
  }
  return {Kind::Entry, entry};
}

// As a save leaves the index of the last indexed search: at its first entry, then at the entry before the
// first whose key begins with the last searched key, that key now whole. The statuses are not looked at.
void IndexedCandidates::afterSave() {
  walk_.first();
  search_.currentIndex = search_.lastSearchIndex;
  if (walk_.find(search_.lastSearchKey) == status::Ok) search_.lastSearchKey = walk_.key();
  walk_.previous();
}

IndexOrder::~IndexOrder() {
  if (readAhead_) readAhead_->forgetReadAhead();
}

Candidate IndexOrder::next(Direction) {
  for (;;) {
    const Candidate candidate = readAhead_ ? nextReadAhead() : step();
    if (candidate.kind != Kind::Entry) return candidate;
    // A save that gave the entry a key further on has put it in the listing's way again.
    if (saved_.contains(candidate.entry)) continue;
    lastGiven_ = candidate.entry;
    return candidate;
  }
}

Candidate IndexOrder::step() {
  if (ended_) return *ended_;
  if (!standsOnNext_) {
    const int stepped = walk_.next();
    if (stepped != status::Ok) return endOfWalk(stepped);
  }
  standsOnNext_ = false;
  if (walk_.record() <= 0) return {Kind::NoEntry};
  return {Kind::Entry, static_cast<std::uint32_t>(walk_.record())};
}

Candidate IndexOrder::nextReadAhead() {
  if (window_.empty() && !fillWindow()) return {Kind::NotYet};
  if (window_.empty()) return *walkEnd_;
  const Candidate candidate = window_.front();
  window_.pop_front();
  return candidate;
}

// Fills the window to give next, or does a part of the work before it can: false then.
bool IndexOrder::fillWindow() {
  if (!ahead_) ahead_ = std::make_unique<catalog::ListingReadAhead>(*readAhead_, windowBytes_, stepPlaces_);
  if (!walkEnd_) {
    walkOn();
    return false;
  }
  if (!ahead_->prepare()) return false;
  for (const std::uint32_t entry : ahead_->nextWindow()) {
    window_.push_back(entry == 0 ? Candidate{Kind::NoEntry} : Candidate{Kind::Entry, entry});
  }
  return true;
}

// The next places of the index, up to its end.
void IndexOrder::walkOn() {
  for (std::size_t place = 0; place < stepPlaces_; ++place) {
    const Candidate candidate = step();
    if (candidate.kind == Kind::Entry) {
      ahead_->add(candidate.entry);
    } else if (candidate.kind == Kind::NoEntry) {
      ahead_->add(0);
    } else {
      walkEnd_ = candidate;
      return;
    }
  }
}

// The entry the listing gives next: the one after the shown entry, or, when an earlier save of the shown entry
// has placed the walk again, the one it stands on. Without one the listing ends after the save, at the end of
// the index or at the fault of the step that looked for it.
void IndexOrder::beforeSave() {
  if (lastGiven_) saved_.insert(*lastGiven_);
  following_.reset();
  if (ended_) return;
  if (!standsOnNext_) {
    const int stepped = walk_.next();
    if (stepped != status::Ok) {
      ended_ = endOfWalk(stepped);
      return;
    }
  }
  following_ = Position{walk_.key(), walk_.record()};
}

// The save removed the shown entry's old keys and added its new ones; the entry that followed keeps its key and
// record number, and the listing stands on it again.
void IndexOrder::afterSave() {
  if (!following_) return;
  int found = walk_.find(following_->key);
  while (found == status::Ok && walk_.key() == following_->key && walk_.record() != following_->record) {
    found = walk_.next();
  }
  following_.reset();
  standsOnNext_ = found == status::Ok;
  if (!standsOnNext_) ended_ = found == status::KeyNotFound ? Candidate{Kind::End} : endOfWalk(found);
}

}  // namespace kornix::search
