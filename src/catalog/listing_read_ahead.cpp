/*
 * Puts a listing's records in the listing's order without holding them all in memory. Entries
 * gather into windows of a fixed number of places. Up to eight windows stay in memory, and
 * nextWindow reads the records of each from the data files; a longer listing is sorted, merged by
 * entry number and dealt out through buckets to a spill file. The calls must come in order: add,
 * then prepare until it answers true, then nextWindow until it gives an empty window.
 */
#include "catalog/listing_read_ahead.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <stdexcept>
#include <utility>

#include "catalog/entry_number_sort.h"

namespace kornix::catalog {

namespace {

// The buffers through which the runs are merged, and those through which the windows' parts are written.
constexpr std::size_t MergeBufferBytes = 4u << 20;
constexpr std::size_t BucketBufferBytes = 16u << 20;
// What a window's part is read back through at a time.
constexpr std::size_t WindowReadBytes = 1u << 20;
constexpr std::size_t PlaceBytes = 2 * sizeof(std::uint32_t);

// Copied out because slots follow each other without regard to alignment, so a word may not be
// read through a cast pointer.
std::uint32_t wordAt(const std::uint8_t* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

// Both counts are at least 1, so a window can hold an entry and each part of the pass moves on;
// the window's upper bound keeps every place within 32 bits.
ListingReadAhead::ListingReadAhead(DataFiles& files, std::size_t windowBytes, std::size_t stepPlaces)
    : files_(files),
      slotBytes_(PlaceBytes + files.entryBytes()),
      windowPlaces_(static_cast<std::uint32_t>(std::clamp<std::size_t>(windowBytes / files.entryBytes(), 1,
                                                                        std::numeric_limits<std::uint32_t>::max()))),
      stepPlaces_(std::max<std::size_t>(1, stepPlaces)) {}

void ListingReadAhead::add(std::uint32_t entry) {
  window_.push_back(entry);
  if (window_.size() == windowPlaces_) endWindow();
}

// A window is kept for as long as the listing is short; the first window beyond sends every window to the runs.
void ListingReadAhead::endWindow() {
  windowSizes_.push_back(static_cast<std::uint32_t>(window_.size()));
  kept_.push_back(std::exchange(window_, {}));
  if (windowSizes_.size() <= WindowsReadEach) return;
  if (!runs_) runs_ = std::make_unique<Runs>(files_.directory(), "the listing's entries");
  // The ninth window finds nine kept, so the numbering starts at 9 - 9 = 0; the tenth comes alone
  // and starts at 10 - 1 = 9.
  const auto firstKept = static_cast<std::uint32_t>(windowSizes_.size() - kept_.size());
  for (std::uint32_t k = 0; k < kept_.size(); ++k) spillWindow(firstKept + k, std::exchange(kept_[k], {}));
  kept_.clear();
}

// The window's entries in the order of their numbers go to a run of their own; the last window's, which may not
// be full, stay in memory.
void ListingReadAhead::spillWindow(std::uint32_t window, const std::vector<std::uint32_t>& entries) {
  std::vector<std::uint64_t> numbered(entries.size());
  for (std::size_t place = 0; place < entries.size(); ++place) {
    numbered[place] = numberedPlace(entries[place], static_cast<std::uint32_t>(place));
  }
  sortByEntryNumber(numbered);
  lastRun_.clear();
  for (const std::uint64_t value : numbered) lastRun_.push_back({entryOf(value), window, placeOf(value)});
  if (entries.size() == windowPlaces_) {
    runs_->add(lastRun_);
    lastRun_.clear();
  }
}

// The merged runs give the placements in the order of the entry numbers; each part of them has its records read
// and added to the buckets of their windows.
bool ListingReadAhead::prepare() {
  if (prepared_) return true;
  if (!merge_) {
    // The places left over form a last, shorter window, which may itself be the ninth that starts
    // the runs.
    if (!window_.empty()) endWindow();
    if (!runs_) return prepared_ = true;
    startSpill();
  }
  std::vector<Placement> part;
  part.reserve(std::min(stepPlaces_, runs_->values() + lastRun_.size()));
  merge_->give(stepPlaces_, [&](const Placement& placement) {
    part.push_back(placement);
    return true;
  });
  distribute(part);
  if (!merge_->finished()) return false;
  // Full buckets went out along the way; this writes what the others still hold, before nextWindow
  // can read it.
  for (std::uint32_t window = 0; window < buckets_.size(); ++window) flushBucket(window);
  // The merge was built over the runs, so it goes first.
  merge_.reset();
  runs_.reset();
  buckets_ = std::vector<Bucket>();
  lastRun_ = {};
  return prepared_ = true;
}

void ListingReadAhead::startSpill() {
  std::uint64_t start = 0;
  for (const std::uint32_t size : windowSizes_) {
    windowStarts_.push_back(start);
    start += std::uint64_t{size} * slotBytes_;
  }
  spill_ = std::make_unique<platform::SpillFile>(files_.directory(), "the listing's records");
  buckets_.resize(windowSizes_.size());
  // The starts stay for reading back; this copy moves on as each window's part is written.
  bucketEnds_ = windowStarts_;
  // A whole number of slots, so that a bucket fills exactly: with 16 windows and slots of 520
  // bytes, each share of 1 MiB holds 2016 slots, or 1,048,320 bytes.
  bucketBytes_ = std::max<std::size_t>(1, BucketBufferBytes / buckets_.size() / slotBytes_) * slotBytes_;
  const std::span<const Placement> inMemory[] = {lastRun_};
  merge_ = std::make_unique<Runs::Merge<ByEntry>>(*runs_, inMemory, ByEntry{}, MergeBufferBytes);
}

// Reads the records of placements in the order of their numbers and adds each to its window's bucket.
void ListingReadAhead::distribute(const std::vector<Placement>& placements) {
  std::vector<std::uint32_t> entries;
  for (const Placement& placement : placements) {
    if (placement.entry != 0) entries.push_back(placement.entry);
  }
  files_.readAhead(entries);
  const std::size_t entryBytes = files_.entryBytes();
  // Counts only real entries, as the read ahead does: placements of entries 0, 5 and 9 read ahead
  // {5, 9}, and 9 is found at 1.
  std::size_t read = 0;
  for (const Placement& placement : placements) {
    Bucket& bucket = buckets_[placement.window];
    if (!bucket.bytes) bucket.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(bucketBytes_);
    std::uint8_t* slot = bucket.bytes.get() + bucket.filled;
    std::memcpy(slot, &placement.place, sizeof placement.place);
    std::memcpy(slot + sizeof placement.place, &placement.entry, sizeof placement.entry);
    if (placement.entry == 0) {
      // The buffer starts uninitialised, and the whole slot is later read back.
      std::memset(slot + PlaceBytes, 0, entryBytes);
    } else {
      std::memcpy(slot + PlaceBytes, files_.readAheadRecords(read++).data(), entryBytes);
    }
    bucket.filled += slotBytes_;
    if (bucket.filled == bucketBytes_) flushBucket(placement.window);
  }
}

// Slots reach a window's part in the order of entry numbers, not of places, which is why each
// carries its place.
void ListingReadAhead::flushBucket(std::uint32_t window) {
  Bucket& bucket = buckets_[window];
  spill_->write(bucketEnds_[window], {bucket.bytes.get(), bucket.filled});
  bucketEnds_[window] += bucket.filled;
  bucket.filled = 0;
}

std::vector<std::uint32_t> ListingReadAhead::nextWindow() {
  if (!prepared_) throw std::logic_error("a listing's window taken before its records were read ahead");
  if (nextWindow_ >= windowSizes_.size()) return {};
  const std::uint32_t window = nextWindow_++;
  if (spill_) return windowFromSpill(window);
  std::vector<std::uint32_t> entries = std::exchange(kept_[window], {});
  std::vector<std::uint32_t> read;
  // Places without an entry are left out of the read but stay in the answer, so its places still
  // match the listing's.
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(read), [](std::uint32_t entry) { return entry != 0; });
  files_.readAhead(read);
  return entries;
}

std::vector<std::uint32_t> ListingReadAhead::windowFromSpill(std::uint32_t window) {
  const std::uint32_t places = windowSizes_[window];
  const std::size_t entryBytes = files_.entryBytes();
  const std::span<std::uint8_t> storage = files_.readAheadStorage(places);
  std::vector<std::uint32_t> entries(places, 0);
  // Whole slots again, so no slot is split between two reads; only the last read may be shorter.
  std::vector<std::uint8_t> block(std::max<std::size_t>(1, WindowReadBytes / slotBytes_) * slotBytes_);
  const std::uint64_t end = windowStarts_[window] + std::uint64_t{places} * slotBytes_;
  for (std::uint64_t at = windowStarts_[window]; at < end; at += block.size()) {
    const std::span<std::uint8_t> slots = std::span(block).first(std::min<std::uint64_t>(block.size(), end - at));
    spill_->read(at, slots);
    for (std::size_t slot = 0; slot < slots.size(); slot += slotBytes_) {
      const std::uint32_t place = wordAt(&slots[slot]);
      entries[place] = wordAt(&slots[slot + sizeof place]);
      // The place stored in the slot, not the slot's position, says where the records go.
      std::copy_n(&slots[slot + PlaceBytes], entryBytes, &storage[place * entryBytes]);
    }
  }
  files_.placedReadAhead(entries);
  return entries;
}

}  // namespace kornix::catalog
