#include "utility/reindex/grouped_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace kornix::utility {
namespace {

// A value sorted by its key alone; the tag tells equal keys apart.
struct Tagged {
  int key;
  int tag;
  friend bool operator==(const Tagged&, const Tagged&) = default;
};
struct ByKey {
  bool operator()(const Tagged& a, const Tagged& b) const { return a.key < b.key; }
};
using Merge = GroupedMerge<Tagged, ByKey>;
using Parts = platform::PartsMerge<Tagged, ByKey>;

// The sorted sources, each tagged with its number, and what one merge of all of them gives.
struct Sources {
  std::vector<std::vector<Tagged>> values;
  std::vector<std::span<const Tagged>> spans;

  explicit Sources(const std::vector<std::vector<int>>& keys) {
    for (std::size_t source = 0; source < keys.size(); ++source) {
      std::vector<Tagged> tagged;
      for (const int key : keys[source]) tagged.push_back({key, static_cast<int>(source)});
      values.push_back(tagged);
    }
    for (const std::vector<Tagged>& source : values) spans.emplace_back(source);
  }
  std::vector<Tagged> mergedAtOnce() const {
    std::vector<Tagged> all;
    for (const std::vector<Tagged>& source : values) all.insert(all.end(), source.begin(), source.end());
    std::stable_sort(all.begin(), all.end(), ByKey{});
    return all;
  }
  // The sources `size` to a group, the last group perhaps smaller.
  std::vector<Merge::Group> groups(std::size_t size) const {
    std::vector<Merge::Group> grouped;
    for (std::size_t first = 0; first < spans.size(); first += size) {
      const auto together = std::span(spans).subspan(first, std::min(size, spans.size() - first));
      grouped.push_back(Merge::groupOf(std::make_shared<Parts>(together, ByKey{})));
    }
    return grouped;
  }
};

std::vector<int> ascending(int first, int count, int step) {
  std::vector<int> keys;
  for (int i = 0; i < count; ++i) keys.push_back(first + i * step);
  return keys;
}

// Groups of one source, of several, and all in one group give what one merge gives, equal keys in the order of
// their sources; sources longer than a chunk, empty ones and a group of empty sources among them.
TEST(GroupedMerge, GivesTheOrderOfOneMergeOfAllTheSources) {
  const Sources sources({ascending(0, 10000, 3), {}, ascending(1, 9000, 2), {5, 5, 5}, {}, {}, ascending(0, 5000, 6), {7}});
  for (const std::size_t size : {1, 2, 3, 8}) {
    std::vector<Tagged> merged;
    EXPECT_TRUE(Merge(sources.groups(size), ByKey{}).give([&](const Tagged& value) {
      merged.push_back(value);
      return true;
    }));
    EXPECT_EQ(merged, sources.mergedAtOnce()) << size << " to a group";
  }
}

TEST(GroupedMerge, StopsWhenTheTakerSaysSo) {
  const Sources sources({ascending(0, 9000, 2), ascending(1, 9000, 2)});
  std::vector<Tagged> taken;
  EXPECT_FALSE(Merge(sources.groups(1), ByKey{}).give([&](const Tagged& value) {
    taken.push_back(value);
    return taken.size() < 5000;
  }));
  const std::vector<Tagged> all = sources.mergedAtOnce();
  EXPECT_EQ(taken, std::vector<Tagged>(all.begin(), all.begin() + 5000));
}

// What a group's merge raises reaches the caller, after the values the group gave before.
TEST(GroupedMerge, RaisesWhatAGroupRaisedAfterWhatItGave) {
  const Sources sources({ascending(0, 100, 1)});
  std::vector<Merge::Group> groups = sources.groups(1);
  groups.push_back([calls = 0](std::vector<Tagged>& chunk) mutable {
    chunk.clear();
    if (++calls > 1) throw std::runtime_error("the run could not be read");
    chunk.push_back({-1, 9});
    return true;
  });
  std::vector<Tagged> taken;
  Merge merge(std::move(groups), ByKey{});
  EXPECT_THROW(merge.give([&](const Tagged& value) {
    taken.push_back(value);
    return true;
  }), std::runtime_error);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front(), (Tagged{-1, 9}));
}

}  // namespace
}  // namespace kornix::utility
