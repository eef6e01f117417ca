#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <tuple>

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

  // The first add that appends one page (a leaf split), two (the root grows) and three (an interior page
  // splits as well), and the writes each of them makes, by pages appended.
  struct Split {
    int add;
    int writes;
  };
  std::map<std::uintmax_t, Split> splits() {
    std::map<std::uintmax_t, Split> found;
    WriteFault counting;
    IndexEngine engine(testing::namesIn(dir_.path()), counting.writer());
    int handle = 0;
    const fs::path file = indexWith(engine, 0, handle);
    for (int i = 0; i < 400 && found.size() < 3; ++i) {
      const std::uintmax_t before = fs::file_size(file);
      counting.arm(0, WriteFault::Kind::Refused);
      EXPECT_EQ(engine.add(handle, keyNumber(i), i + 1), status::Ok);
      const std::uintmax_t appended = (fs::file_size(file) - before) / PageSize;
      if (appended > 0) found.try_emplace(appended, Split{i, counting.writes});
    }
    EXPECT_EQ(found.size(), 3u) << "leaf split, root growth, interior split";
    return found;
  }

  testing::TempDir dir_;
  fs::path emptyIndex_ = dir_.path() / "EMPTY.NDX";
};

TEST_F(WriteFailure, AFailingWriteAtEachPositionOfASplitLeavesTheIndexAsItWas) {
  for (const auto& [appended, split] : splits()) {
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

// Runs `operation` on the index A.NDX in a process that is killed (ends at once, nothing put back) before its
// `position`-th page write, as a power cut or SIGKILL stops the program. Answers false when the operation made
// fewer writes than that.
bool killedBeforeWrite(const fs::path& directory, int position,
                       const std::function<void(IndexEngine&, int)>& operation) {
  const pid_t child = ::fork();
  if (child == 0) {
    int writes = 0;
    IndexEngine killed(testing::namesIn(directory),
                       [&writes, position](int fd, const void* bytes, std::size_t size, off_t offset) -> ssize_t {
                         if (++writes == position) ::_exit(0);
                         return ::pwrite(fd, bytes, size, offset);
                       });
    int handle = 0;
    if (killed.open("A", handle) == status::Ok) operation(killed, handle);
    ::_exit(1);
  }
  int exit = 0;
  ::waitpid(child, &exit, 0);
  return WIFEXITED(exit) && WEXITSTATUS(exit) == 0;
}

// After a kill in the middle of the operation on `cut`: the index opens, walks and finds every entry of `kept`
// and nothing else but `cut`, and takes another add.
void expectEveryKeyAfterTheKill(const fs::path& directory, const std::vector<Entry>& kept, const Entry& cut,
                                const std::string& context) {
  IndexEngine engine(testing::namesIn(directory));
  int handle = 0;
  ASSERT_EQ(engine.open("A", handle), status::Ok) << context;
  std::vector<Entry> distinct = testing::walkForwards(engine, handle);
  const auto byKeyAndRecord = [](const Entry& a, const Entry& b) {
    return std::tie(a.key, a.record) < std::tie(b.key, b.record);
  };
  std::sort(distinct.begin(), distinct.end(), byKeyAndRecord);
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::erase(distinct, cut);
  std::vector<Entry> expected = kept;
  std::sort(expected.begin(), expected.end(), byKeyAndRecord);
  EXPECT_EQ(distinct, expected) << context;
  for (const Entry& earlier : kept) {
    std::string key = earlier.key;
    std::int32_t record = 0;
    EXPECT_EQ(engine.step(handle, key, record, stepmode::Find), status::Ok) << context << ": " << earlier.key;
  }
  EXPECT_EQ(engine.add(handle, paddedKey("after the kill"), 9999), status::Ok) << context;
}

// A program killed in the middle of an add or a removal (a power cut, SIGKILL) makes none of the writes after
// that point and puts nothing back. Whichever write it stopped before, the index opens, every other key is
// walked and found, and adds go on: the pages an add appends and the header that counts them are written before
// the pages that point to them, and a page that gains keys or children is written before the page that hands
// them over (so a walk may meet the keys that moved twice until the next rebuild, but never loses one). Each
// operation of a sequence is killed before each of its writes in turn, on a copy of the index as it stood.
class KilledOperations : public WriteFailure {
 protected:
  static constexpr int Keys = 300;

  // Every key, in an order of its own: added in a shuffled order, pages are fuller than ascending adds leave
  // them, so removals fold interior pages into their siblings and take children over from them.
  std::vector<Entry> shuffled() {
    std::vector<Entry> entries = firstEntries(Keys);
    std::shuffle(entries.begin(), entries.end(), random_);
    return entries;
  }

  // Runs each operation on the index after the ones before it, killing it first before each of its writes.
  void killEachOf(const std::vector<Entry>& entries, bool adding, std::vector<Entry> held) {
    const fs::path state = dir_.path() / "STATE.NDX";
    fs::copy_file(dir_.path() / "A.NDX", state, fs::copy_options::overwrite_existing);
    for (const Entry& entry : entries) {
      const auto operate = [&](IndexEngine& engine, int handle) {
        return adding ? engine.add(handle, entry.key, entry.record) : engine.remove(handle, entry.key, entry.record);
      };
      if (!adding) std::erase(held, entry);
      for (int position = 1;; ++position) {
        fs::copy_file(state, dir_.path() / "A.NDX", fs::copy_options::overwrite_existing);
        const std::string context = std::string(adding ? "adding " : "removing ") + entry.key +
                                    ", killed before write " + std::to_string(position);
        if (!killedBeforeWrite(dir_.path(), position, operate)) break;
        expectEveryKeyAfterTheKill(dir_.path(), held, entry, context);
        if (HasFailure()) return;
      }
      IndexEngine engine(testing::everyNameTo(state));
      int handle = 0;
      ASSERT_EQ(engine.open("STATE", handle), status::Ok);
      ASSERT_EQ(operate(engine, handle), status::Ok);
      if (adding) held.push_back(entry);
    }
  }

  std::mt19937 random_{7};
};

TEST_F(KilledOperations, AKillAtEachWriteOfAnAddLeavesAnIndexWithEveryEarlierKey) {
  IndexEngine engine(testing::namesIn(dir_.path()));
  int handle = 0;
  indexWith(engine, 0, handle);
  engine.close(handle);
  killEachOf(shuffled(), true, {});
}

TEST_F(KilledOperations, AKillAtEachWriteOfARemovalLeavesAnIndexWithEveryOtherKey) {
  const std::vector<Entry> entries = shuffled();
  {
    IndexEngine engine(testing::namesIn(dir_.path()));
    int handle = 0;
    indexWith(engine, 0, handle);
    for (const Entry& entry : entries) ASSERT_EQ(engine.add(handle, entry.key, entry.record), status::Ok);
  }
  killEachOf(shuffled(), false, entries);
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
