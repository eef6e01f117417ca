#include "platform/sorted_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/raised_code.h"

namespace kornix::platform {
namespace {

// A value sorted by its key alone; the tag tells equal keys apart.
struct Tagged {
  int key;
  char tag;
  friend bool operator==(const Tagged&, const Tagged&) = default;
};
bool byKey(const Tagged& a, const Tagged& b) { return a.key < b.key; }

std::vector<Tagged> mergeAll(SortedRuns<Tagged>& runs, const std::vector<Tagged>& inMemory, std::size_t bufferBytes) {
  std::vector<Tagged> merged;
  EXPECT_TRUE(runs.merge(inMemory, byKey, [&](const Tagged& value) {
    merged.push_back(value);
    return true;
  }, bufferBytes));
  return merged;
}

class SortedRunsTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory directory;
};

// Buffers of one value and of many: equal keys come in the order of their runs, the run in memory last; runs
// that are empty or used up early change nothing.
TEST_F(SortedRunsTest, MergesRunsInOrderEqualValuesByRun) {
  for (const std::size_t bufferBytes : {sizeof(Tagged), std::size_t{1} << 20}) {
    SortedRuns<Tagged> runs(directory.path().string(), "runs");
    runs.add(std::vector<Tagged>{{1, 'a'}, {4, 'a'}, {4, 'b'}, {9, 'a'}});
    runs.add(std::vector<Tagged>{});
    runs.add(std::vector<Tagged>{{0, 'c'}, {4, 'c'}});
    runs.add(std::vector<Tagged>{{2, 'd'}, {4, 'd'}, {10, 'd'}, {11, 'd'}});
    EXPECT_EQ(runs.values(), 10u);
    EXPECT_EQ(mergeAll(runs, {{4, 'm'}, {5, 'm'}}, bufferBytes),
              (std::vector<Tagged>{{0, 'c'}, {1, 'a'}, {2, 'd'}, {4, 'a'}, {4, 'b'}, {4, 'c'}, {4, 'd'}, {4, 'm'},
                                   {5, 'm'}, {9, 'a'}, {10, 'd'}, {11, 'd'}}))
        << "buffers of " << bufferBytes << " bytes";
  }
}

TEST_F(SortedRunsTest, WithoutRunsGivesTheRunInMemory) {
  SortedRuns<Tagged> runs(directory.path().string(), "runs");
  EXPECT_EQ(mergeAll(runs, {{1, 'm'}, {2, 'm'}}, 64), (std::vector<Tagged>{{1, 'm'}, {2, 'm'}}));
  EXPECT_EQ(mergeAll(runs, {}, 64), std::vector<Tagged>{});
}

// Sorted parts held in memory merge the same way, with or without runs: equal keys in the order of the runs,
// then of the parts.
TEST_F(SortedRunsTest, MergeSeveralPartsInMemoryEqualValuesByPart) {
  const std::vector<Tagged> first = {{1, 'a'}, {3, 'a'}, {3, 'b'}};
  const std::vector<Tagged> second = {};
  const std::vector<Tagged> third = {{0, 'c'}, {3, 'c'}, {9, 'c'}};
  const std::span<const Tagged> parts[] = {first, second, third};
  std::vector<Tagged> merged;
  EXPECT_TRUE(mergeSorted<Tagged>(parts, byKey, [&](const Tagged& value) {
    merged.push_back(value);
    return true;
  }));
  EXPECT_EQ(merged, (std::vector<Tagged>{{0, 'c'}, {1, 'a'}, {3, 'a'}, {3, 'b'}, {3, 'c'}, {9, 'c'}}));

  SortedRuns<Tagged> runs(directory.path().string(), "the test's values");
  runs.add(std::vector<Tagged>{{3, 'r'}});
  merged.clear();
  EXPECT_TRUE(runs.merge(std::span<const std::span<const Tagged>>(parts), byKey, [&](const Tagged& value) {
    merged.push_back(value);
    return true;
  }, 64));
  EXPECT_EQ(merged, (std::vector<Tagged>{{0, 'c'}, {1, 'a'}, {3, 'r'}, {3, 'a'}, {3, 'b'}, {3, 'c'}, {9, 'c'}}));
}

TEST_F(SortedRunsTest, StopsWhenTheTakerSaysSo) {
  SortedRuns<Tagged> runs(directory.path().string(), "runs");
  runs.add(std::vector<Tagged>{{1, 'a'}, {3, 'a'}});
  std::vector<Tagged> taken;
  EXPECT_FALSE(runs.merge(std::vector<Tagged>{{2, 'm'}}, byKey, [&](const Tagged& value) {
    taken.push_back(value);
    return taken.size() < 2;
  }, 64));
  EXPECT_EQ(taken, (std::vector<Tagged>{{1, 'a'}, {2, 'm'}}));
}

// A merge taken a few values at a time gives what one taken whole gives, in as many parts as it takes.
TEST_F(SortedRunsTest, AMergeTakenInPartsGivesTheValuesInTheSameOrder) {
  SortedRuns<Tagged> runs(directory.path().string(), "runs");
  runs.add(std::vector<Tagged>{{1, 'a'}, {4, 'a'}, {9, 'a'}});
  runs.add(std::vector<Tagged>{{0, 'b'}, {4, 'b'}});
  const std::vector<Tagged> inMemory{{4, 'm'}, {7, 'm'}};
  const std::vector<Tagged> whole = mergeAll(runs, inMemory, 64);
  ASSERT_EQ(whole.size(), 7u);
  for (const std::size_t part : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{50}}) {
    const std::span<const Tagged> inMemoryParts[] = {inMemory};
    SortedRuns<Tagged>::Merge<decltype(&byKey)> merging(runs, inMemoryParts, byKey, sizeof(Tagged));
    std::vector<Tagged> merged;
    std::size_t parts = 0;
    for (; !merging.finished(); ++parts) {
      EXPECT_TRUE(merging.give(part, [&](const Tagged& value) {
        merged.push_back(value);
        return true;
      }));
    }
    EXPECT_EQ(merged, whole) << "parts of " << part;
    EXPECT_EQ(parts, (whole.size() + part - 1) / part) << "parts of " << part;
  }
}

// The runs lie in a file without a name: the directory holds nothing, while they exist and after.
TEST_F(SortedRunsTest, LeaveNoFileInTheirDirectory) {
  {
    SortedRuns<Tagged> runs(directory.path().string(), "runs");
    runs.add(std::vector<Tagged>{{1, 'a'}});
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
  }
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(SortedRunsTest, RaiseTheFailuresOfTheirFile) {
  using kornix::testing::raisedCode;
  EXPECT_EQ(raisedCode([&] { SortedRuns<Tagged> runs((directory.path() / "missing").string(), "runs"); }),
            errorcode::PathNotFound);
  SortedRuns<Tagged> runs(directory.path().string(), "runs");
  const kornix::testing::FileSizeLimit limit(4 * sizeof(Tagged));
  EXPECT_EQ(raisedCode([&] { runs.add(std::vector<Tagged>(8, Tagged{1, 'a'})); }), errorcode::DiskFull);
}

}  // namespace
}  // namespace kornix::platform
