#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalog/data_files.h"
#include "platform/sorted_runs.h"
#include "platform/spill_file.h"

namespace kornix::catalog {

// The records of a listing whose entries come in an order of their own (an index's), read ahead a window of
// about `windowBytes` of records at a time, in memory that does not grow with the listing. The entries of a
// window lie all over the data files, which a window's read ahead reads through: a listing of a few windows
// reads them once for each window, when it is reached. A longer one reads them once in all: every window's
// entries, sorted by number, go to a run on disk; the runs merged give every entry in the order of the numbers,
// whose records are read a block at a time and written to their window's part of a spill file; each window is
// read back from there when it is reached. Both files lie beside the DAT file and have no names. That pass is
// made a part of about `stepPlaces` places at a time, so that the listing can look at the keys between parts.
class ListingReadAhead {
 public:
  // A listing of more windows than this is read ahead through the spill file: writing a record there and
  // reading it back costs about as much as reading the data files through a few times over.
  static constexpr std::size_t WindowsReadEach = 8;
  // The places whose records are read and written to the spill in one part of the pass: some milliseconds.
  static constexpr std::size_t StepPlaces = 1 << 16;

  ListingReadAhead(DataFiles& files, std::size_t windowBytes, std::size_t stepPlaces = StepPlaces);

  // The listing's next place: an entry, or 0 for a place without one.
  void add(std::uint32_t entry);
  // Does the next part of the work that reads the records of every entry added and puts them in the listing's
  // order; answers true when it is all done, and from then on. Nothing is added after the first call.
  bool prepare();
  // The places of the next window, their records read ahead in `files` (0 for a place without an entry); empty
  // after the last window. Only once `prepare` is done.
  std::vector<std::uint32_t> nextWindow();

 private:
  // Where an entry's records go: its place in its window.
  struct Placement {
    std::uint32_t entry;
    std::uint32_t window;
    std::uint32_t place;
  };
  struct ByEntry {
    bool operator()(const Placement& a, const Placement& b) const { return a.entry < b.entry; }
  };
  using Runs = platform::SortedRuns<Placement>;

  void endWindow();
  void spillWindow(std::uint32_t window, const std::vector<std::uint32_t>& entries);
  void startSpill();
  void distribute(const std::vector<Placement>& placements);
  void flushBucket(std::uint32_t window);
  std::vector<std::uint32_t> windowFromSpill(std::uint32_t window);

  DataFiles& files_;
  std::size_t slotBytes_;  // a place of a window's part of the spill: place, entry, records
  std::uint32_t windowPlaces_;
  std::vector<std::uint32_t> window_;  // the entries of the window being added
  std::vector<std::vector<std::uint32_t>> kept_;  // the windows of a listing read through for each window
  std::vector<Placement> lastRun_;
  std::unique_ptr<Runs> runs_;  // the windows of a longer listing, sorted
  std::size_t stepPlaces_;
  std::unique_ptr<Runs::Merge<ByEntry>> merge_;  // of the runs, while the spill is written
  bool prepared_ = false;
  std::vector<std::uint64_t> windowStarts_;  // where each window's part of the spill begins
  std::vector<std::uint32_t> windowSizes_;
  std::unique_ptr<platform::SpillFile> spill_;
  struct Bucket {
    std::unique_ptr<std::uint8_t[]> bytes;  // bucketBytes_ of them, taken at the window's first slot
    std::size_t filled = 0;
  };
  std::vector<Bucket> buckets_;  // what is still to be written to each window's part
  std::vector<std::uint64_t> bucketEnds_;           // where in its part each window's next bytes go
  std::size_t bucketBytes_ = 0;
  std::uint32_t nextWindow_ = 0;
};

}  // namespace kornix::catalog
