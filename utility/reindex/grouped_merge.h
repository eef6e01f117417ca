#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/sorted_runs.h"
#include "utility/import/work_ahead.h"

namespace kornix::utility {

// A merge of many sorted sources in two levels: the sources in groups, each group merged on a thread of its own
// a chunk of values ahead, and the groups merged on the caller's thread as it takes the values. The values come
// in the order one merge of all the sources gives (equal values in the order of the groups).
template <typename T, typename Less>
class GroupedMerge {
 public:
  // Fills a chunk with a group's next values (what it held before is dropped); false when none are left.
  using Group = std::function<bool(std::vector<T>&)>;
  static constexpr std::size_t ChunkValues = 1024;

  // A group from a merge that gives its values a part at a time (console/sorted_runs.h), kept by the group.
  template <typename Merge>
  static Group groupOf(std::shared_ptr<Merge> merge) {
    return [merge = std::move(merge)](std::vector<T>& chunk) {
      chunk.clear();
      merge->give(ChunkValues, [&chunk](const T& value) {
        chunk.push_back(value);
        return true;
      });
      return !chunk.empty();
    };
  }

  GroupedMerge(std::vector<Group> groups, Less less) {
    for (Group& group : groups) streams_.push_back(std::make_unique<Stream>(std::move(group)));
    std::vector<const T*> firsts;
    for (const std::unique_ptr<Stream>& stream : streams_) firsts.push_back(stream->first());
    merge_.emplace(firsts, less);
  }

  // Hands every value to `take` in order; stops early when `take` answers false. Answers whether all were
  // taken. Raises what a group's merge raised.
  template <typename Take>
  bool give(Take take) {
    return merge_->give(std::numeric_limits<std::size_t>::max(), take,
                        [this](std::size_t group) { return streams_[group]->next(); });
  }

 private:
  struct Stream {
    explicit Stream(Group group) : ahead(std::move(group)) {}

    // The first value of the next chunk that holds any (a chunk handed on before a failure may hold none; the
    // failure comes with the one after).
    const T* first() {
      while (ahead.next(chunk)) {
        if (!chunk.empty()) return chunk.data();
      }
      return nullptr;
    }
    const T* next() {
      if (++position < chunk.size()) return &chunk[position];
      position = 0;
      return first();
    }

    WorkAhead<std::vector<T>> ahead;
    std::vector<T> chunk;  // the values being taken
    std::size_t position = 0;
  };

  std::vector<std::unique_ptr<Stream>> streams_;
  std::optional<platform::SourcesMerge<T, Less>> merge_;
};

}  // namespace kornix::utility
