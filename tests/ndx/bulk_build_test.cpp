#include "ndx/bulk_build.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

using testing::Entry;

struct Build {
  int keyLength;
  int entries;
};

class BulkBuildTest : public ::testing::TestWithParam<Build> {};

// Counts chosen so that the last page of a level is left with a single child (91, 901, 9001 entries of 40
// bytes: 9 per leaf, one slot left free, and 10 children per interior page) next to counts that fill pages
// exactly.
TEST_P(BulkBuildTest, BuildsATreeEveryReaderAccepts) {
  const Build build = GetParam();
  testing::TempDir dir;
  const auto file = dir.path() / "BUILT.NDX";
  std::vector<Entry> entries;
  for (int i = 0; i < build.entries; ++i) {
    // Runs of three equal keys, in the order they are to stand.
    entries.push_back({testing::paddedKey(std::to_string(100000 + i / 3), static_cast<std::size_t>(build.keyLength)),
                       i % 7 + 1});
  }
  BulkBuilder builder(file.string(), {build.keyLength, 0, false, "TITLE"});
  for (const Entry& entry : entries) ASSERT_EQ(builder.add(entry.key, entry.record), status::Ok);
  ASSERT_EQ(builder.finish(), status::Ok);

  const auto check = checkTree(file);
  EXPECT_TRUE(check.problems.empty()) << check.problems.front();
  EXPECT_EQ(check.entries, entries);

  IndexEngine engine(testing::everyNameTo(file));
  int handle = 0;
  ASSERT_EQ(engine.open("BUILT", handle), status::Ok);
  std::vector<Entry> stepped;
  Entry entry;
  for (int mode = stepmode::Last; engine.step(handle, entry.key, entry.record, mode) == status::Ok;
       mode = stepmode::Previous) {
    stepped.insert(stepped.begin(), entry);
  }
  EXPECT_EQ(stepped, entries);

  if (!testing::perlReaderAvailable()) GTEST_SKIP() << "perl XBase::Index is not installed";
  bool failed = false;
  EXPECT_EQ(testing::readWithPerl(file, failed), entries);
  EXPECT_FALSE(failed);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BulkBuildTest,
                         ::testing::Values(Build{40, 0}, Build{40, 1}, Build{40, 9}, Build{40, 10}, Build{40, 90},
                                           Build{40, 91}, Build{40, 99}, Build{40, 900}, Build{40, 901},
                                           Build{40, 9001}, Build{40, 10001}, Build{100, 17}, Build{100, 1000},
                                           Build{10, 2501}));

// A key may hold any byte a user can type into a field: a line feed, a tab, a carriage return, the upper half;
// and the name of a catalogue, and so of its index, a quote.
TEST(BulkBuild, KeysOfAnyBytesReadTheSameInPerl) {
  testing::TempDir dir;
  const auto file = dir.path() / "BYTE'S.NDX";
  std::vector<Entry> entries;
  for (int code = 1; code < 256; code += 3) {
    entries.push_back({testing::paddedKey(std::string{'A', static_cast<char>(code), '\n', 'B', '\t', '\r'}), code});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  BulkBuilder builder(file.string(), {40, 0, false, "TITLE"});
  for (const Entry& entry : entries) ASSERT_EQ(builder.add(entry.key, entry.record), status::Ok);
  ASSERT_EQ(builder.finish(), status::Ok);
  ASSERT_EQ(checkTree(file).entries, entries);

  if (!testing::perlReaderAvailable()) GTEST_SKIP() << "perl XBase::Index is not installed";
  bool failed = false;
  EXPECT_EQ(testing::readWithPerl(file, failed), entries);
  EXPECT_FALSE(failed);
}

TEST(BulkBuild, RefusesKeysOfAnotherLengthAndFilesThatCannotBeMade) {
  testing::TempDir dir;
  BulkBuilder builder((dir.path() / "A.NDX").string(), {40, 0, false, ""});
  EXPECT_EQ(builder.add("short", 1), status::WrongKeyLength);
  EXPECT_EQ(builder.add(testing::paddedKey("A"), -1), status::NegativeRecord);
  EXPECT_EQ(builder.finish(), status::Ok);
  BulkBuilder nowhere((dir.path() / "MISSING" / "A.NDX").string(), {40, 0, false, ""});
  EXPECT_EQ(nowhere.add(testing::paddedKey("A"), 1), status::FileNotFound);
  EXPECT_EQ(nowhere.finish(), status::FileNotFound);
}

}  // namespace
}  // namespace kornix::ndx
