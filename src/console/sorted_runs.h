#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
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

 public:
  SortedRuns(const std::string& directory, const std::string& what) : spill_(directory, what) {}

  // The values of the runs written.
  std::size_t values() const { return end_; }

  void add(std::span<const T> sorted) {
    spill_.write(end_ * sizeof(T), {reinterpret_cast<const std::uint8_t*>(sorted.data()), sorted.size_bytes()});
    runs_.push_back({end_, end_ + sorted.size()});
    end_ += sorted.size();
  }

  // A merge of the runs and of a run in memory in the order of `Less`, taken a part at a time, so that a long
  // merge can give way to other work between its parts. The runs are read through buffers that share
  // `bufferBytes`. The runs and the run in memory must outlive it unchanged.
  template <typename Less>
  class Merge {
   public:
    Merge(SortedRuns& runs, std::span<const T> inMemory, Less less, std::size_t bufferBytes)
        : runs_(runs),
          inMemory_(inMemory),
          share_(std::max<std::size_t>(1, bufferBytes / sizeof(T) / std::max<std::size_t>(1, runs.runs_.size()))),
          comesLater_{less} {
      for (const Run& run : runs.runs_) cursors_.push_back({run.first, run.end, {}, {}});
      for (std::size_t run = 0; run < cursors_.size(); ++run) {
        if (runs_.refill(cursors_[run], share_)) heap_.push_back({cursors_[run].values.data(), run});
      }
      if (!inMemory.empty()) heap_.push_back({inMemory.data(), cursors_.size()});
      std::make_heap(heap_.begin(), heap_.end(), comesLater_);
    }
    Merge(const Merge&) = delete;
    Merge& operator=(const Merge&) = delete;

    bool finished() const { return heap_.empty(); }

    // Hands the next values, at most `most` of them, to `take`; stops early when `take` answers false (the
    // value it was given counts as taken). Answers false when it stopped so.
    template <typename Take>
    bool give(std::size_t most, Take take) {
      for (; most > 0 && !heap_.empty(); --most) {
        std::pop_heap(heap_.begin(), heap_.end(), comesLater_);
        Head& head = heap_.back();
        const bool goOn = take(*head.value);
        if (moveOn(head)) {
          std::push_heap(heap_.begin(), heap_.end(), comesLater_);
        } else {
          heap_.pop_back();
        }
        if (!goOn) return false;
      }
      return true;
    }

   private:
    // The runs with values left, held as a heap whose top is the one whose value comes first (the earlier run
    // on a tie); the run in memory is the last.
    struct Head {
      const T* value;
      std::size_t run;
    };
    struct ComesLater {
      Less less;
      bool operator()(const Head& a, const Head& b) const {
        return less(*b.value, *a.value) || (!less(*a.value, *b.value) && a.run > b.run);
      }
    };

    // Moves the head on to its run's next value; false when the run is used up.
    bool moveOn(Head& head) {
      if (head.run == cursors_.size()) return ++head.value != inMemory_.data() + inMemory_.size();
      Cursor& cursor = cursors_[head.run];
      cursor.values = cursor.values.subspan(1);
      if (cursor.values.empty() && !runs_.refill(cursor, share_)) return false;
      head.value = cursor.values.data();
      return true;
    }

    SortedRuns& runs_;
    std::span<const T> inMemory_;
    std::size_t share_;
    ComesLater comesLater_;
    std::vector<Cursor> cursors_;
    std::vector<Head> heap_;
  };

  // Hands every value of the runs and of `inMemory` to `take` in the order of `less`, reading the runs through
  // buffers that share `bufferBytes`; stops early when `take` answers false. Answers whether all were taken.
  template <typename Less, typename Take>
  bool merge(std::span<const T> inMemory, Less less, Take take, std::size_t bufferBytes) {
    Merge<Less> merging(*this, inMemory, less, bufferBytes);
    return merging.give(std::numeric_limits<std::size_t>::max(), take);
  }

 private:
  // Reads the cursor's next values into its buffer; false when its run is used up.
  bool refill(Cursor& cursor, std::size_t share) {
    cursor.buffer.resize(std::min(share, cursor.end - cursor.next));
    spill_.read(cursor.next * sizeof(T),
                {reinterpret_cast<std::uint8_t*>(cursor.buffer.data()), cursor.buffer.size() * sizeof(T)});
    cursor.next += cursor.buffer.size();
    cursor.values = cursor.buffer;
    return !cursor.values.empty();
  }

  SpillFile spill_;
  std::vector<Run> runs_;
  std::size_t end_ = 0;
};

}  // namespace kornix::console
