#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "console/spill_file.h"

namespace kornix::console {

// An external merge sort for more values than memory holds: runs of values, each sorted by the caller, are
// written one after another to a spill file, then merged back in order together with a last run kept in
// memory. Equal values come in the order of their runs, the run in memory last. T is trivially copyable.
template <typename T>
class SortedRuns {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  SortedRuns(const std::string& directory, const std::string& what) : spill_(directory, what) {}

  // The values of the runs written.
  std::size_t values() const { return end_; }

  void add(std::span<const T> sorted) {
    spill_.write(end_ * sizeof(T), {reinterpret_cast<const std::uint8_t*>(sorted.data()), sorted.size_bytes()});
    runs_.push_back({end_, end_ + sorted.size()});
    end_ += sorted.size();
  }

  // Hands every value of the runs and of `inMemory` to `take` in the order of `less`, reading the runs through
  // buffers that share `bufferBytes`; stops early when `take` answers false. Answers whether all were taken.
  template <typename Less, typename Take>
  bool merge(std::span<const T> inMemory, Less less, Take take, std::size_t bufferBytes) {
    const std::size_t share = std::max<std::size_t>(1, bufferBytes / sizeof(T) / std::max<std::size_t>(1, runs_.size()));
    std::vector<Cursor> cursors;
    for (const Run& run : runs_) cursors.push_back({run.first, run.end, {}, {}});
    // A heap of the runs with values left, the one whose value comes first (the earlier run on a tie) on top;
    // the run in memory is the last.
    struct Head {
      const T* value;
      std::size_t run;
    };
    const auto comesLater = [&less](const Head& a, const Head& b) {
      return less(*b.value, *a.value) || (!less(*a.value, *b.value) && a.run > b.run);
    };
    std::vector<Head> heap;
    for (std::size_t run = 0; run < cursors.size(); ++run) {
      if (refill(cursors[run], share)) heap.push_back({cursors[run].values.data(), run});
    }
    if (!inMemory.empty()) heap.push_back({inMemory.data(), cursors.size()});
    std::make_heap(heap.begin(), heap.end(), comesLater);
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), comesLater);
      Head& head = heap.back();
      if (!take(*head.value)) return false;
      if (next(head, cursors, inMemory, share)) {
        std::push_heap(heap.begin(), heap.end(), comesLater);
      } else {
        heap.pop_back();
      }
    }
    return true;
  }

 private:
  struct Run {
    std::size_t first;
    std::size_t end;
  };
  struct Cursor {
    std::size_t next;  // the run's next value in the file
    std::size_t end;
    std::vector<T> buffer;
    std::span<const T> values;  // those of the buffer not yet taken
  };

  // Reads the cursor's next values into its buffer; false when its run is used up.
  bool refill(Cursor& cursor, std::size_t share) {
    cursor.buffer.resize(std::min(share, cursor.end - cursor.next));
    spill_.read(cursor.next * sizeof(T),
                {reinterpret_cast<std::uint8_t*>(cursor.buffer.data()), cursor.buffer.size() * sizeof(T)});
    cursor.next += cursor.buffer.size();
    cursor.values = cursor.buffer;
    return !cursor.values.empty();
  }

  // Moves the head on to its run's next value; false when the run is used up.
  template <typename Head>
  bool next(Head& head, std::vector<Cursor>& cursors, std::span<const T> inMemory, std::size_t share) {
    if (head.run == cursors.size()) return ++head.value != inMemory.data() + inMemory.size();
    Cursor& cursor = cursors[head.run];
    cursor.values = cursor.values.subspan(1);
    if (cursor.values.empty() && !refill(cursor, share)) return false;
    head.value = cursor.values.data();
    return true;
  }

  SpillFile spill_;
  std::vector<Run> runs_;
  std::size_t end_ = 0;
};

}  // namespace kornix::console
