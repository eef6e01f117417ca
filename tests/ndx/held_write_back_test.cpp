#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ndx/bulk_build.h"
#include "ndx/geometry.h"
#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

namespace fs = std::filesystem;
using testing::bytesOf;
using testing::keyNumber;

// One step of a batch: an add or a remove of key `key`, refused by the observer when `refused`.
struct Step {
  bool add;
  int key;
  bool refused = false;
};

struct Batch {
  const char* name;
  int keysBefore;  // added, written back at once, before the batch
  std::vector<Step> steps;
};

void PrintTo(const Batch& batch, std::ostream* out) { *out << batch.name; }

std::vector<Step> adds(int from, int to) {
  std::vector<Step> steps;
  for (int i = from; i < to; ++i) steps.push_back({true, i});
  return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Batch Batches[] = {
    {"OneAddToAnEmptyIndex", 0, adds(0, 1)},
    {"AddsThatSplitLeavesAndGrowTheRoot", 0, adds(0, 300)},
    {"AddsAndRemovesOfTheSameKeys", 200, adds(200, 260) + std::vector<Step>{{false, 5}, {false, 210}, {false, 7}}},
    // A refused step is abandoned: the pages it changed go back to what the steps held before it give them.
    {"RefusedStepsAmongThem", 40,
     adds(40, 90) + std::vector<Step>{{true, 90, true}, {false, 45, true}, {false, 46}} + adds(91, 140)},
};

// The engine with its write-backs held, beside one writing each back at once, both from the same file.
class HeldWriteBacks : public ::testing::TestWithParam<Batch> {
 protected:
  HeldWriteBacks() {
    for (const fs::path& file : {held_, atOnce_}) {
      BulkBuilder builder(file.string(), IndexLayout{});
      EXPECT_EQ(builder.finish(), status::Ok);
    }
    heldEngine_.observeWriteBacks([this](const std::string&, std::uint64_t sizeBefore,
                                         std::span<const OriginalPage> pages) {
      if (refusal_) return refusal_;
      if (!sizeKept_) sizeKept_ = sizeBefore;
      for (const OriginalPage& page : pages) kept_.try_emplace(page.number, page.bytes.begin(), page.bytes.end());
      return 0;
    });
    atOnceEngine_.observeWriteBacks([this](const std::string&, std::uint64_t, std::span<const OriginalPage>) {
      return refusal_;
    });
    EXPECT_EQ(heldEngine_.open("HELD", heldHandle_), status::Ok);
    EXPECT_EQ(atOnceEngine_.open("ATONCE", atOnceHandle_), status::Ok);
  }

  void apply(const Step& step) {
    refusal_ = step.refused ? ENOSPC : 0;
    const auto run = [&](IndexEngine& engine, int handle) {
      return step.add ? engine.add(handle, keyNumber(step.key), step.key + 1)
                      : engine.remove(handle, keyNumber(step.key), step.key + 1);
    };
    const int expected = step.refused ? ENOSPC : status::Ok;
    EXPECT_EQ(run(heldEngine_, heldHandle_), expected) << step.key;
    EXPECT_EQ(run(atOnceEngine_, atOnceHandle_), expected) << step.key;
    refusal_ = 0;
  }

  static std::vector<std::pair<std::string, std::int32_t>> entriesOf(IndexEngine& engine, int handle) {
    std::vector<std::pair<std::string, std::int32_t>> entries;
    std::string key;
    std::int32_t record = 0;
    for (int mode = stepmode::First; engine.step(handle, key, record, mode) == status::Ok; mode = stepmode::Next) {
      entries.emplace_back(key, record);
    }
    return entries;
  }

  // The held file as what the observer was told puts it back: the first original of each page, the first size.
  std::vector<char> putBack() const {
    std::vector<char> bytes = bytesOf(held_);
    for (const auto& [number, page] : kept_) {
      std::copy(page.begin(), page.end(), bytes.begin() + static_cast<std::ptrdiff_t>(number * PageSize));
    }
    bytes.resize(*sizeKept_);
    return bytes;
  }

  testing::TempDir dir_;
  fs::path held_ = dir_.path() / "HELD.NDX";
  fs::path atOnce_ = dir_.path() / "ATONCE.NDX";
  IndexEngine heldEngine_{testing::namesIn(dir_.path())};
  IndexEngine atOnceEngine_{testing::namesIn(dir_.path())};
  int heldHandle_ = 0;
  int atOnceHandle_ = 0;
  int refusal_ = 0;
  std::optional<std::uint64_t> sizeKept_;
  std::map<std::uint32_t, std::vector<char>> kept_;
};

// Nothing reaches the file while held, every step sees what the steps before it hold, and once written the
// file is byte for byte the one written back at once; what the observer was told puts it back whole.
TEST_P(HeldWriteBacks, WaitThenLeaveTheFileAsWritingAtOnceDoes) {
  for (const Step& step : adds(0, GetParam().keysBefore)) apply(step);
  const std::vector<char> before = bytesOf(held_);
  kept_.clear();
  sizeKept_.reset();
  heldEngine_.holdWriteBacks(true);
  for (const Step& step : GetParam().steps) {
    apply(step);
    ASSERT_EQ(bytesOf(held_), before) << step.key;
    ASSERT_EQ(entriesOf(heldEngine_, heldHandle_), entriesOf(atOnceEngine_, atOnceHandle_)) << step.key;
  }
  int failed = -1;
  ASSERT_EQ(heldEngine_.writeHeldBacks(failed), 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(bytesOf(held_), bytesOf(atOnce_));
  EXPECT_EQ(putBack(), before);
}

INSTANTIATE_TEST_SUITE_P(Batches, HeldWriteBacks, ::testing::ValuesIn(Batches),
                         [](const ::testing::TestParamInfo<Batch>& batch) { return std::string(batch.param.name); });

// Write-backs given up (the change they belong to failed) never reach the file, and the index they wait in is
// closed: what it holds in memory is no longer its file's.
TEST_F(HeldWriteBacks, DroppedLeaveTheFileAndCloseTheIndex) {
  for (const Step& step : adds(0, 30)) apply(step);
  const std::vector<char> before = bytesOf(held_);
  heldEngine_.holdWriteBacks(true);
  for (const Step& step : adds(30, 60)) apply(step);
  heldEngine_.holdWriteBacks(false);
  EXPECT_FALSE(heldEngine_.isOpen(heldHandle_));
  EXPECT_EQ(bytesOf(held_), before);
  int reopened = 0;
  ASSERT_EQ(heldEngine_.open("HELD", reopened), status::Ok);
  EXPECT_EQ(entriesOf(heldEngine_, reopened).size(), 30u);
}

}  // namespace
}  // namespace kornix::ndx
