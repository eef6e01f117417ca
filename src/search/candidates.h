#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "catalog/data_files.h"
#include "catalog/listing_read_ahead.h"
#include "index/index_walk.h"
#include "index/indexed_lookup.h"
#include "platform/record_file.h"
#include "state/search_state.h"

namespace kornix::search {

// F1 asks for the next candidate, F2 on the result screen of an indexed search for the previous one.
enum class Direction { Next, Previous };

// What a candidate source gives a search or listing next.
struct Candidate {
  enum class Kind {
    Entry,           // an entry to test or output
    NoEntry,         // the index gave a record number of 0 or less
    End,             // no more candidates: the job ends
    NotInIndex,      // the index lookup found nothing (122, 123)
    LookupFault,     // the index lookup failed otherwise
    NoMoreInIndex,   // no further entry of the index holds the searched text
    StepFault,       // an index step failed otherwise
    NotYet,          // the source is still reading ahead: none yet, ask again (after a look at the keys)
  };
  Kind kind;
  std::uint32_t entry = 0;
  int status = 0;  // the index's status, for a fault
};

// Gives the entries a search or listing examines, one at a time, in a direction. A source that reads an
// entry's DAT record to choose it keeps it for the tests.
class CandidateSource {
 public:
  virtual ~CandidateSource() = default;
  virtual Candidate next(Direction direction) = 0;
  // The DAT record of the last entry given, valid until the data files are read or written again; empty when
  // the source did not read it.
  virtual std::span<const std::uint8_t> datRecord() const { return {}; }
  // The candidates are the entries by number, which a scan shows as it goes.
  virtual bool scansByNumber() const { return false; }
  // A save on the result screen is about to change the shown entry's keys, and has changed them.
  virtual void beforeSave() {}
  virtual void afterSave() {}
};

// Entries by number, from the first to the last (`ScanSequentially` and `ListRange`). Both directions go on
// with the next number. A search, which finds no empty entry, passes over the holes of a sparse data file; a
// listing gives every number of its range.
class EntryNumbers final : public CandidateSource {
 public:
  enum class Holes { Read, PassedOver };
  EntryNumbers(catalog::DataFiles& files, std::uint32_t first, std::uint32_t last, Holes holes = Holes::Read)
      : files_(files), next_(first), last_(last), holes_(holes) {}

  Candidate next(Direction direction) override;
  std::span<const std::uint8_t> datRecord() const override { return dat_; }
  bool scansByNumber() const override { return true; }

 private:
  catalog::DataFiles& files_;
  std::uint64_t next_;
  std::uint64_t last_;
  Holes holes_;
  std::span<const std::uint8_t> dat_;  // where the data files keep it: a scan copies no record
};

// `FindInIndex`'s look-up: `CurrentIndex` becomes the walk's member and `SearchKey` and `LastSearchKey` the
// text; the walk is placed on the first entry whose key begins with the text, and `LastSearchIndex` becomes the
// member. Returns the step's status.
int findInIndex(index::IndexWalk& walk, state::SearchState& search, const std::string& text);

// `IndexedSearch`: the first entry whose key begins with the searched text (`FindInIndex`), then the entries
// next to it in the chosen direction for as long as their key field holds the text anywhere
// (`NextIndexMatch`). Keeps `CurrentIndex`, `SearchKey`, `LastSearchIndex` and `LastSearchKey` of the search
// state; after a save on the result screen the index is placed again as the save leaves it.
class IndexedCandidates final : public CandidateSource {
 public:
  IndexedCandidates(catalog::DataFiles& files, index::IndexSet& indexes, state::SearchState& search,
                    const index::IndexedLookup& lookup);

  Candidate next(Direction direction) override;
  std::span<const std::uint8_t> datRecord() const override {
    return dat_ ? dat_->bytes() : std::span<const std::uint8_t>();
  }
  void afterSave() override;

 private:
  Candidate entryAt(std::int32_t record, bool mustHoldKey);

  catalog::DataFiles& files_;
  state::SearchState& search_;
  index::IndexWalk walk_;
  std::string lookedFor_;
  bool looked_ = false;
  std::optional<platform::Record> dat_;
};

// `ListingStep`: the entries of one member of the index set in key order, from where the listing's start
// placed it. After a save on the result screen the listing goes on with the entry that followed the saved
// one's old key, and never gives the saved entry again, whatever its new key. A listing that does not wait for
// the user may read ahead (`catalog::ListingReadAhead`): it walks the whole index first, then reads the records
// of a window of entries at a time from the data files in the order of their numbers, a block at a time; a
// listing of many windows reads the records of all of them in one pass over the data files instead, so that it
// costs the same for each entry however long the catalogue. The walk and that pass are made a part of about
// `stepPlaces` places at a time, each part answered with `NotYet`, so that the job looks at the keys between
// parts.
class IndexOrder final : public CandidateSource {
 public:
  // The records read ahead at a time.
  static constexpr std::size_t ReadAheadBytes = 64u << 20;

  // `walk` stands on the first entry to give; `readAhead` the data files to read ahead from, if any, about
  // `windowBytes` of records at a time.
  explicit IndexOrder(index::IndexWalk walk, catalog::DataFiles* readAhead = nullptr,
                      std::size_t windowBytes = ReadAheadBytes,
                      std::size_t stepPlaces = catalog::ListingReadAhead::StepPlaces)
      : walk_(std::move(walk)), readAhead_(readAhead), windowBytes_(windowBytes),
        stepPlaces_(std::max<std::size_t>(1, stepPlaces)) {}
  ~IndexOrder() override;
  IndexOrder(const IndexOrder&) = delete;
  IndexOrder& operator=(const IndexOrder&) = delete;

  Candidate next(Direction direction) override;
  void beforeSave() override;
  void afterSave() override;

 private:
  struct Position {
    std::string key;
    std::int32_t record;
  };

  // The next entry of the index, its record number, or the end of the listing.
  Candidate step();
  Candidate nextReadAhead();
  bool fillWindow();
  void walkOn();

  index::IndexWalk walk_;
  bool standsOnNext_ = true;  // the walk stands on the entry to give next
  std::optional<Candidate> ended_;  // the end found across a save: no more entries, or a step that failed
  std::optional<Position> following_;  // across a save: the entry after the shown one
  std::optional<std::uint32_t> lastGiven_;  // the entry shown
  std::unordered_set<std::uint32_t> saved_;  // the entries saved in this listing, given once already
  catalog::DataFiles* readAhead_;
  std::size_t windowBytes_;
  std::size_t stepPlaces_;
  std::deque<Candidate> window_;  // read ahead, to be given
  std::unique_ptr<catalog::ListingReadAhead> ahead_;
  std::optional<Candidate> walkEnd_;  // how the index ended behind the windows
};

}  // namespace kornix::search
