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

// Hands the values of several sorted sources to `take` in the order of `less`, equal values in the order of
// their sources; stops early when `take` answers false. Answers whether all were taken. `firsts[i]` is the
// first value of source i (nullptr when it has none) and `advance(i)` its next one (nullptr at its end).
template <typename T, typename Less, typename Take, typename Advance>
bool mergeSources(const std::vector<const T*>& firsts, Less less, Take take, Advance advance) {
  struct Head {
    const T* value;
    std::size_t source;
  };
  // A heap of the sources with values left, the one whose value comes first (the earlier source on a tie) on top.
  const auto comesLater = [&less](const Head& a, const Head& b) {
    return less(*b.value, *a.value) || (!less(*a.value, *b.value) && a.source > b.source);
  };
  std::vector<Head> heap;
  for (std::size_t source = 0; source < firsts.size(); ++source) {
    if (firsts[source] != nullptr) heap.push_back({firsts[source], source});
  }
  std::make_heap(heap.begin(), heap.end(), comesLater);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), comesLater);
    Head& head = heap.back();
    if (!take(*head.value)) return false;
    head.value = advance(head.source);
    if (head.value != nullptr) {
      std::push_heap(heap.begin(), heap.end(), comesLater);
    } else {
      heap.pop_back();
    }
  }
  return true;
}

// The same for sorted parts held in memory.
template <typename T, typename Less, typename Take>
bool mergeSorted(std::span<const std::span<const T>> parts, Less less, Take take) {
  std::vector<const T*> firsts;
  for (const std::span<const T> part : parts) firsts.push_back(part.empty() ? nullptr : part.data());
  std::vector<std::span<const T>> rest(parts.begin(), parts.end());
  return mergeSources<T>(firsts, less, take, [&rest](std::size_t part) -> const T* {
    rest[part] = rest[part].subspan(1);
    return rest[part].empty() ? nullptr : rest[part].data();
  });
}

// An external merge sort for more values than memory holds: runs of values, each sorted by the caller, are
// written one after another to a spill file, then merged back in order together with a last run kept in
// memory. Equal values come in the order of their runs, the runs in memory last. T is trivially copyable.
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
    const std::size_t share = std::max<std::size_t>(1, bufferBytes / sizeof(T) / std::max<std::size_t>(1, runs_.size()));
    std::vector<Cursor> cursors;
    for (const Run& run : runs_) cursors.push_back({run.first, run.end, {}, {}});
    std::vector<const T*> firsts;
    for (Cursor& cursor : cursors) firsts.push_back(refill(cursor, share) ? cursor.values.data() : nullptr);
    std::vector<std::span<const T>> parts(inMemory.begin(), inMemory.end());
    for (const std::span<const T> part : parts) firsts.push_back(part.empty() ? nullptr : part.data());
    return mergeSources<T>(firsts, less, take, [&](std::size_t source) -> const T* {
      if (source >= cursors.size()) {
        std::span<const T>& part = parts[source - cursors.size()];
        part = part.subspan(1);
        return part.empty() ? nullptr : part.data();
      }
      Cursor& cursor = cursors[source];
      cursor.values = cursor.values.subspan(1);
      if (cursor.values.empty() && !refill(cursor, share)) return nullptr;
      return cursor.values.data();
    });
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

  SpillFile spill_;
  std::vector<Run> runs_;
  std::size_t end_ = 0;
};

}  // namespace kornix::console
