/*
 * Checks the engine's promise to a write-back observer: before changing the file it hands over the
 * original pages and size, enough to undo the change, and an error from the observer stops the
 * write. The fixture builds an empty index, registers an observer that records what it is told and
 * answers `refusal_`, then opens the index. Tests compare the file's bytes around each operation,
 * and one checks what sync answers.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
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

// What the observer was told, as a rollback journal keeps it.
struct Told {
  int calls = 0;
  std::string path;
  std::uint64_t sizeBefore = 0;
  std::vector<std::pair<std::uint32_t, std::vector<char>>> pages;
};

class WriteBackObserver : public ::testing::Test {
 protected:
  WriteBackObserver() {
    BulkBuilder builder((dir_.path() / "A.NDX").string(), IndexLayout{});
    EXPECT_EQ(builder.finish(), status::Ok);
    engine_.observeWriteBacks([this](const std::string& path, std::uint64_t sizeBefore,
                                     std::span<const OriginalPage> pages) {
      ++told_.calls;
      told_.path = path;
      told_.sizeBefore = sizeBefore;
      for (const OriginalPage& page : pages) {
        // The span is only a view, so the bytes are copied to outlast the call.
        told_.pages.emplace_back(page.number, std::vector<char>(page.bytes.begin(), page.bytes.end()));
      }
      // Zero lets the write-back go ahead; another value stops it and comes back as the result of
      // the add.
      return refusal_;
    });
    EXPECT_EQ(engine_.open("A", handle_), status::Ok);
  }

  // The file with what the observer was told put back: the pages written over, the size cut back.
  std::vector<char> putBack() const {
    std::vector<char> bytes = bytesOf(file_);
    for (const auto& [number, page] : told_.pages) {
      std::copy(page.begin(), page.end(), bytes.begin() + static_cast<std::ptrdiff_t>(number * PageSize));
    }
    // Cutting back to the old size drops the pages the operation appended, which have no original
    // bytes to restore.
    bytes.resize(told_.sizeBefore);
    return bytes;
  }

  // Declared before `file_` and `engine_`, whose initializers use its path.
  testing::TempDir dir_;
  fs::path file_ = dir_.path() / "A.NDX";
  IndexEngine engine_{testing::namesIn(dir_.path())};
  int handle_ = 0;
  Told told_;
  int refusal_ = 0;
};

// Leaf splits, root growths and interior splits among them: every add and remove tells, before it writes,
// all that puts the file back as it was.
TEST_F(WriteBackObserver, IsToldAllThatPutsTheFileBack) {
  for (int i = 0; i < 600; ++i) {
    const std::vector<char> before = bytesOf(file_);
    // Cleared for each operation, or pages told earlier would be put back as well.
    told_ = {};
    // The first 400 rounds add keys 0 to 399. After that every third round removes an early key,
    // 402 removing key 2 and 405 key 5, while the others add new ones, so removals run on a tree
    // that is still growing.
    const bool adding = i < 400 || i % 3 != 0;
    const int key = adding ? i : i - 400;
    ASSERT_EQ(adding ? engine_.add(handle_, keyNumber(key), key + 1) : engine_.remove(handle_, keyNumber(key), key + 1),
              status::Ok)
        << i;
    // Checked before the put-back: with no call `sizeBefore` would stay 0 and the restored file
    // would be empty.
    ASSERT_EQ(told_.calls, 1) << i;
    EXPECT_EQ(fs::path(told_.path).filename(), "A.NDX");
    ASSERT_EQ(putBack(), before) << (adding ? "add " : "remove ") << key;
  }
}

TEST_F(WriteBackObserver, RefusingStopsTheWriteBackBeforeItsFirstWrite) {
  for (int i = 0; i < 40; ++i) ASSERT_EQ(engine_.add(handle_, keyNumber(i), i + 1), status::Ok);
  for (int i = 40; i < 80; ++i) {
    const std::vector<char> before = bytesOf(file_);
    refusal_ = ENOSPC;
    EXPECT_EQ(engine_.add(handle_, keyNumber(i), i + 1), ENOSPC) << i;
    EXPECT_EQ(bytesOf(file_), before) << i;
    refusal_ = 0;
    // The same key goes in once the observer agrees, so the refused add must have left no trace in
    // the open engine either.
    ASSERT_EQ(engine_.add(handle_, keyNumber(i), i + 1), status::Ok) << "the engine goes on after a refusal";
  }
  std::string key;
  std::int32_t record = 0;
  int entries = 0;
  for (int mode = stepmode::First; engine_.step(handle_, key, record, mode) == status::Ok; mode = stepmode::Next) {
    ++entries;
  }
  // 40 undisturbed adds and 40 repeated after a refusal; an entry left behind by a refused add
  // would raise the count.
  EXPECT_EQ(entries, 80);
}

TEST_F(WriteBackObserver, SyncAnswersForOpenIndexesOnly) {
  ASSERT_EQ(engine_.add(handle_, keyNumber(1), 1), status::Ok);
  EXPECT_EQ(engine_.sync(handle_), 0);
  EXPECT_EQ(engine_.sync(handle_), 0) << "nothing written since";
  // The fixture opened one index, so the next handle number belongs to none.
  EXPECT_EQ(engine_.sync(handle_ + 1), EBADF);
}

}  // namespace
}  // namespace kornix::ndx
