#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/spill_file.h"

namespace kornix::platform {

// A merge of several sorted sources in the order of `Less`, equal values in the order of their sources, taken a
// part at a time so that a long merge can give way to other work between its parts. `firsts[i]` is the first
// value of source i (nullptr when it has none); `advance(i)`, given to each part, its next one (nullptr at its
// end).
template <typename T, typename Less>
class SourcesMerge {
 public:
  SourcesMerge(const std::vector<const T*>& firsts, Less less) : comesLater_{less} {
    for (std::size_t source = 0; source < firsts.size(); ++source) {
      if (firsts[source] != nullptr) heap_.push_back({firsts[source], source});
    }
    std::make_heap(heap_.begin(), heap_.end(), comesLater_);
  }

  bool finished() const { return heap_.empty(); }

  // Hands the next values, at most `most` of them, to `take`; stops early when `take` answers false (the value
  // it was given counts as taken). Answers false when it stopped so.
  template <typename Take, typename Advance>
  bool give(std::size_t most, Take take, Advance advance) {
    for (; most > 0 && !heap_.empty(); --most) {
      Head& head = heap_.front();
      const bool goOn = take(*head.value);
      head.value = advance(head.source);
      if (head.value != nullptr) {
        sinkTop();
      } else {
        std::pop_heap(heap_.begin(), heap_.end(), comesLater_);
        heap_.pop_back();
      }
      if (!goOn) return false;
    }
    return true;
  }

 private:
  // The sources with values left, as a heap whose top is the one whose value comes first (the earlier source on
  // a tie).
  struct Head {
    const T* value;
    std::size_t source;
  };
  struct ComesLater {
    Less less;
    bool operator()(const Head& a, const Head& b) const {
      return less(*b.value, *a.value) || (!less(*a.value, *b.value) && a.source > b.source);
    }
  };

  // Moves the top, whose value changed, down to its place: one pass down the heap instead of a pop and a push.
  void sinkTop() {
    const std::size_t size = heap_.size();
    const Head sinking = heap_.front();
    std::size_t at = 0;
    for (std::size_t child = 1; child < size; child = 2 * at + 1) {
      if (child + 1 < size && comesLater_(heap_[child], heap_[child + 1])) ++child;
      if (!comesLater_(sinking, heap_[child])) break;
      heap_[at] = heap_[child];
      at = child;
    }
    heap_[at] = sinking;
  }

  ComesLater comesLater_;
  std::vector<Head> heap_;
};

// A merge of sorted parts held in memory in the order of `Less`, equal values in the order of their parts, taken a
// part at a time (`SourcesMerge`). The parts must outlive it unchanged.
template <typename T, typename Less>
class PartsMerge {
 public:
  PartsMerge(std::span<const std::span<const T>> parts, Less less)
      : rest_(parts.begin(), parts.end()), merge_(firsts(), less) {}

  bool finished() const { return merge_.finished(); }
  template <typename Take>
  bool give(std::size_t most, Take take) {
    return merge_.give(most, take, [this](std::size_t part) -> const T* {
      rest_[part] = rest_[part].subspan(1);
      return rest_[part].empty() ? nullptr : rest_[part].data();
    });
  }

 private:
  std::vector<const T*> firsts() const {
    std::vector<const T*> values;
    for (const std::span<const T> part : rest_) values.push_back(part.empty() ? nullptr : part.data());
    return values;
  }

  std::vector<std::span<const T>> rest_;  // what is left of each
  SourcesMerge<T, Less> merge_;
};

// Hands the values of sorted parts held in memory to `take` in the order of `less`, equal values in the order of
// their parts; stops early when `take` answers false. Answers whether all were taken.
template <typename T, typename Less, typename Take>
bool mergeSorted(std::span<const std::span<const T>> parts, Less less, Take take) {
  return PartsMerge<T, Less>(parts, less).give(std::numeric_limits<std::size_t>::max(), take);
}

// An external merge sort for more values than memory holds: runs of values, each sorted by the caller, are
// written one after another to a spill file, then merged back in order together with a last run kept in
// memory. Equal values come in the order of their runs, the runs in memory last. T is trivially copyable.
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

  // A merge of the runs and of sorted parts held in memory in the order of `Less`, taken a part at a time
  // (`SourcesMerge`). The runs are read through buffers that share `bufferBytes`. The runs and the parts in
  // memory must outlive it unchanged.
  template <typename Less>
  class Merge {
   public:
    Merge(SortedRuns& runs, std::span<const std::span<const T>> inMemory, Less less, std::size_t bufferBytes)
        : runs_(runs),
          parts_(inMemory.begin(), inMemory.end()),
          share_(std::max<std::size_t>(1, bufferBytes / sizeof(T) / std::max<std::size_t>(1, runs.runs_.size()))),
          merge_(firsts(), less) {}
    Merge(const Merge&) = delete;
    Merge& operator=(const Merge&) = delete;

    bool finished() const { return merge_.finished(); }
    template <typename Take>
    bool give(std::size_t most, Take take) {
      return merge_.give(most, take, [this](std::size_t source) { return advance(source); });
    }

   private:
    std::vector<const T*> firsts() {
      for (const Run& run : runs_.runs_) cursors_.push_back({run.first, run.end, {}, {}});
      std::vector<const T*> values;
      for (Cursor& cursor : cursors_) values.push_back(runs_.refill(cursor, share_) ? cursor.values.data() : nullptr);
      for (const std::span<const T> part : parts_) values.push_back(part.empty() ? nullptr : part.data());
      return values;
    }

    const T* advance(std::size_t source) {
      if (source >= cursors_.size()) {
        std::span<const T>& part = parts_[source - cursors_.size()];
        part = part.subspan(1);
        return part.empty() ? nullptr : part.data();
      }
      Cursor& cursor = cursors_[source];
      cursor.values = cursor.values.subspan(1);
      if (cursor.values.empty() && !runs_.refill(cursor, share_)) return nullptr;
      return cursor.values.data();
    }

    SortedRuns& runs_;
    std::vector<std::span<const T>> parts_;  // what is left of each
    std::size_t share_;
    std::vector<Cursor> cursors_;  // made by firsts(), before merge_
    SourcesMerge<T, Less> merge_;
  };

  // Hands every value of the runs and of the sorted parts `inMemory` (or of one sorted run in memory) to `take`
  // in the order of `less`, reading the runs through buffers that share `bufferBytes`; stops early when `take`
  // answers false. Answers whether all were taken. Equal values come in the order of the runs, then of the parts.
  template <typename Less, typename Take>
  bool merge(std::span<const T> inMemory, Less less, Take take, std::size_t bufferBytes) {
    const std::span<const T> parts[] = {inMemory};
    return merge(std::span<const std::span<const T>>(parts), less, take, bufferBytes);
  }
  template <typename Less, typename Take>
  bool merge(std::span<const std::span<const T>> inMemory, Less less, Take take, std::size_t bufferBytes) {
    return Merge<Less>(*this, inMemory, less, bufferBytes).give(std::numeric_limits<std::size_t>::max(), take);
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

}  // namespace kornix::platform
