#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "ndx/bulk_build.h"
#include "ndx/geometry.h"
#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"
#include "ndx/tree_check.h"

namespace kornix::ndx {
namespace {

namespace fs = std::filesystem;
using testing::Entry;
using testing::paddedKey;

std::vector<char> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string keyNumber(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "Key %04d", i);
  return paddedKey(text);
}

// The index file as an independent reader sees it: the tree must be sound and hold `expected`.
void expectSoundIndex(const fs::path& file, const std::vector<Entry>& expected, const std::string& context) {
  const TreeCheck check = checkTree(file);
  EXPECT_TRUE(check.problems.empty()) << context << ": " << (check.problems.empty() ? "" : check.problems[0]);
  EXPECT_EQ(check.entries, expected) << context;
}

// Page writes that go through until the writer is armed; then its `failAt`-th write (from 1) is refused as on a
// full disk, or written only in part with the rest then refused.
struct WriteFault {
  enum class Kind { Refused, Short };
  bool armed = false;
  int failAt = 0;  // 0: count the writes only
  Kind kind = Kind::Refused;
  int writes = 0;

  void arm(int at, Kind how) {
    armed = true;
    failAt = at;
    kind = how;
    writes = 0;
  }
  PageWriter writer() {
    return [this](int fd, const void* bytes, std::size_t size, off_t offset) -> ssize_t {
      if (armed) ++writes;
      const bool failing = armed && failAt != 0 && writes == failAt;
      const bool restOfShort = armed && failAt != 0 && kind == Kind::Short && writes == failAt + 1;
      if (failing && kind == Kind::Short) return ::pwrite(fd, bytes, size / 2, offset);
      if (failing || restOfShort) {
        errno = ENOSPC;
        return -1;
      }
      return ::pwrite(fd, bytes, size, offset);
    };
  }
};

class WriteFailure : public ::testing::Test {
 protected:
  WriteFailure() {
    BulkBuilder builder(emptyIndex_.string(), IndexLayout{});
    EXPECT_EQ(builder.finish(), status::Ok);
  }

  // A fresh copy of the empty index, in which keys 0 to `count` - 1 are added in ascending order.
  fs::path indexWith(IndexEngine& engine, int count, int& handle) {
    const fs::path file = dir_.copy(emptyIndex_, "A.NDX");
    EXPECT_EQ(engine.open("A", handle), status::Ok);
    for (int i = 0; i < count; ++i) EXPECT_EQ(engine.add(handle, keyNumber(i), i + 1), status::Ok);
    return file;
  }

  static std::vector<Entry> firstEntries(int count) {
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({keyNumber(i), i + 1});
    return entries;
  }

  testing::TempDir dir_;
  fs::path emptyIndex_ = dir_.path() / "EMPTY.NDX";
};

// The first add that appends one page (a leaf split), two (the root grows) and three (an interior page splits
// as well), and the writes each of them makes.
struct Split {
  int add;
  int writes;
};

TEST_F(WriteFailure, AFailingWriteAtEachPositionOfASplitLeavesTheIndexAsItWas) {
  std::map<std::uintmax_t, Split> splits;  // by pages appended
  {
    WriteFault counting;
    IndexEngine engine(testing::namesIn(dir_.path()), counting.writer());
    int handle = 0;
    const fs::path file = indexWith(engine, 0, handle);
    for (int i = 0; i < 400 && splits.size() < 3; ++i) {
      const std::uintmax_t before = fs::file_size(file);
      counting.arm(0, WriteFault::Kind::Refused);
      ASSERT_EQ(engine.add(handle, keyNumber(i), i + 1), status::Ok);
      const std::uintmax_t appended = (fs::file_size(file) - before) / PageSize;
      if (appended > 0) splits.try_emplace(appended, Split{i, counting.writes});
    }
  }
  ASSERT_EQ(splits.size(), 3u) << "leaf split, root growth, interior split";

  for (const auto& [appended, split] : splits) {
    for (int position = 1; position <= split.writes; ++position) {
      for (const WriteFault::Kind kind : {WriteFault::Kind::Refused, WriteFault::Kind::Short}) {
        const std::string context = std::to_string(appended) + " pages appended, write " +
                                    std::to_string(position) + " of " + std::to_string(split.writes) +
                                    (kind == WriteFault::Kind::Short ? " short" : " refused");
        WriteFault fault;
        IndexEngine engine(testing::namesIn(dir_.path()), fault.writer());
        int handle = 0;
        const fs::path file = indexWith(engine, split.add, handle);
        const std::vector<char> before = bytesOf(file);

        fault.arm(position, kind);
        EXPECT_EQ(engine.add(handle, keyNumber(split.add), split.add + 1), ENOSPC) << context;
        fault.armed = false;

        EXPECT_EQ(bytesOf(file), before) << context;
        expectSoundIndex(file, firstEntries(split.add), context);
        EXPECT_EQ(testing::walkForwards(engine, handle), firstEntries(split.add)) << context << ": the open index agrees";
        ASSERT_EQ(engine.add(handle, keyNumber(split.add), split.add + 1), status::Ok) << context;
        expectSoundIndex(file, firstEntries(split.add + 1), context + ", added again");
      }
    }
  }
}

// The file size limit in force while it lives, SIGXFSZ ignored, so that writing past it fails with EFBIG as
// writing to a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

// An index made by another tool, which may not grow: adds go in until the first split, which fails with the
// file as it was, readable by the engine, after reopening and by an independent reader.
TEST_F(WriteFailure, AFileThatMayNotGrowKeepsItsEntriesAtTheFirstSplit) {
  const fs::path fixture = testing::fixtureDir() / "titles.ndx";
  const std::vector<Entry> fixtureEntries = testing::readKeysFile(testing::fixtureDir() / "titles.keys");
  for (const std::uintmax_t room : {std::uintmax_t{0}, std::uintmax_t{100}}) {
    const std::string context = room == 0 ? "limit at the end of the file" : "limit inside the next page";
    const fs::path file = dir_.copy(fixture, "TITLES.NDX");
    IndexEngine engine(testing::everyNameTo(file));
    int handle = 0;
    ASSERT_EQ(engine.open("TITLES", handle), status::Ok);

    std::vector<Entry> added;
    std::vector<char> before;
    int failed = status::Ok;
    {
      const FileSizeLimit limit(fs::file_size(file) + room);
      for (int i = 0; i < 200 && failed == status::Ok; ++i) {
        before = bytesOf(file);
        failed = engine.add(handle, paddedKey("Zulu " + std::to_string(i)), 1000 + i);
        if (failed == status::Ok) added.push_back({paddedKey("Zulu " + std::to_string(i)), 1000 + i});
      }
    }
    EXPECT_EQ(failed, EFBIG) << context;
    EXPECT_EQ(bytesOf(file), before) << context;

    std::vector<Entry> expected = fixtureEntries;
    expected.insert(expected.end(), added.begin(), added.end());
    std::stable_sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    EXPECT_EQ(testing::walkForwards(engine, handle), expected) << context;
    ASSERT_EQ(engine.close(handle), status::Ok);
    ASSERT_EQ(engine.open("TITLES", handle), status::Ok);
    EXPECT_EQ(testing::walkForwards(engine, handle), expected) << context << ", reopened";
    ASSERT_EQ(engine.close(handle), status::Ok);
    expectSoundIndex(file, expected, context);
    if (testing::perlReaderAvailable()) {
      bool readerFailed = false;
      EXPECT_EQ(testing::readWithPerl(file, readerFailed), expected) << context;
      EXPECT_FALSE(readerFailed) << context;
    }
  }
}

}  // namespace
}  // namespace kornix::ndx
