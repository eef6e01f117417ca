/*
 * Runs the engine over stored index files and compares it with the key lists that lie beside them.
 * Each engine test works on a writable copy in a temporary directory, so the fixtures stay as they
 * are. The sound files are walked both ways, searched and changed, and after changes the Perl
 * reader and the tree checker must both agree with a sorted vector. The damaged ones must make the
 * engine answer NotAnIndex, at open or during a walk, and must be reported by the tree checker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

using testing::Entry;

// Serves TEST_P and TEST_F alike. The TEST_F tests name their fixture themselves and must not call
// GetParam(), which has no value there.
class FixtureTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Opens a writable copy of the fixture NAME.ndx.
  int openCopy(const std::string& name) {
    const auto copy = dir_.copy(testing::fixtureDir() / (name + ".ndx"), name + ".ndx");
    // The resolver ignores the name it gets, so the copy is found under its lower-case file name
    // although the engine turns names into upper case. Replacing the engine makes handles from an
    // earlier call useless.
    engine_ = std::make_unique<IndexEngine>(testing::everyNameTo(copy));
    int handle = 0;
    EXPECT_EQ(engine_->open(name, handle, &header_), status::Ok);
    return handle;
  }

  // Call openCopy first: the key type comes from the header it fills in. The list holds numbers as
  // text, which become eight-byte keys here.
  std::vector<Entry> expected(const std::string& name) const {
    auto entries = testing::readKeysFile(testing::fixtureDir() / (name + ".keys"));
    if (header_.keyType == 1) {
      for (Entry& entry : entries) entry.key = testing::numericKey(std::stod(entry.key));
    }
    return entries;
  }

  // Uses `start` for the first step and `direction` for the rest. An error ends the walk just as
  // the end of the index does, so a failure shows as a list that is too short.
  std::vector<Entry> walk(int handle, int start, int direction) {
    std::vector<Entry> entries;
    Entry entry;
    for (int mode = start; engine_->step(handle, entry.key, entry.record, mode) == status::Ok; mode = direction) {
      entries.push_back(entry);
    }
    return entries;
  }

  testing::TempDir dir_;
  std::unique_ptr<IndexEngine> engine_;
  IndexHeader header_;
};

TEST_P(FixtureTest, StepsForwardsAndBackwardsThroughEveryEntryOfTheIndependentReader) {
  const int handle = openCopy(GetParam());
  const auto keys = expected(GetParam());
  EXPECT_EQ(walk(handle, stepmode::First, stepmode::Next), keys);
  // With fewer than two entries there is none before the last to step back to.
  if (keys.size() >= 2) {
    Entry entry;
    EXPECT_EQ(engine_->step(handle, entry.key, entry.record, stepmode::Next), status::NoMoreEntries);
    ASSERT_EQ(engine_->step(handle, entry.key, entry.record, stepmode::Previous), status::Ok);
    EXPECT_EQ(entry, keys[keys.size() - 2]) << "running out leaves the last entry current";
  }
  auto backwards = walk(handle, stepmode::Last, stepmode::Previous);
  // Reversing must restore the order within runs of equal keys too, since records are compared
  // along with keys.
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, keys);
}

TEST_P(FixtureTest, FindsEveryKeyAsTheFirstOfItsRun) {
  const int handle = openCopy(GetParam());
  const auto keys = expected(GetParam());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Find lands on the first entry of a run, so later entries with the same key cannot be
    // expected from it.
    if (i > 0 && keys[i - 1].key == keys[i].key) continue;
    Entry found{keys[i].key, -1};
    ASSERT_EQ(engine_->step(handle, found.key, found.record, stepmode::Find), status::Ok);
    EXPECT_EQ(found, keys[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(IndependentFiles, FixtureTest,
                         ::testing::Values("small", "small-unique", "empty", "mid", "titles", "titles-del", "years"));

TEST_F(FixtureTest, FindWithAPrefixLandsOnTheFirstKeyThatBeginsWithIt) {
  const int handle = openCopy("titles");
  struct Case {
    std::string prefix;
    int status;
    std::string key;
  };
  // Case and trailing blanks count, as a prefix is matched byte by byte. An empty expected key
  // says nothing about the text found, which leaves the size and the entry before it to be
  // checked. A prefix of 41 bytes is longer than the 40-byte keys and cannot match.
  const std::vector<Case> cases = {
      {"Alie", status::Ok, "Alien"},
      {"Alien ", status::Ok, "Alien "},
      {"Alien3", status::Ok, "Alien3"},
      {"CASA", status::Ok, "CASABLANCA"},
      {"casa", status::Ok, "casablanca"},
      {"  ", status::Ok, ""},
      {"Alien 4", status::KeyNotFound, ""},
      {"\xFF", status::KeyNotFound, ""},
      {std::string(41, 'A'), status::KeyNotFound, ""},
  };
  for (const Case& c : cases) {
    std::string key = c.prefix;
    std::int32_t record = -7;
    ASSERT_EQ(engine_->step(handle, key, record, stepmode::Find), c.status) << c.prefix;
    if (c.status == status::Ok) {
      EXPECT_EQ(key.substr(0, c.key.size()), c.key) << c.prefix;
      EXPECT_EQ(key.size(), 40u);
      // The entry before the one found must not begin with the prefix.
      std::string before = key;
      std::int32_t beforeRecord = record;
      // When the found entry is the first in the index, Previous fails and there is nothing to
      // compare.
      if (engine_->step(handle, before, beforeRecord, stepmode::Previous) == status::Ok) {
        EXPECT_NE(before.substr(0, c.prefix.size()), c.prefix);
      }
    } else {
      // A find that fails must leave both arguments as they were.
      EXPECT_EQ(key, c.prefix);
      EXPECT_EQ(record, -7);
    }
  }
}

TEST_F(FixtureTest, AnEmptyIndexAnswersNoMoreEntriesToStepsAndNotFoundToFinds) {
  const int handle = openCopy("empty");
  for (const int mode : {stepmode::First, stepmode::Previous, stepmode::Next, stepmode::Last}) {
    std::string key = "kept";
    std::int32_t record = 9;
    EXPECT_EQ(engine_->step(handle, key, record, mode), status::NoMoreEntries) << mode;
    EXPECT_EQ(key, "kept");
    EXPECT_EQ(record, 9);
  }
  // An empty prefix matches any key, but with no entries even that is not found.
  for (const std::string probe : {"", "A"}) {
    std::string key = probe;
    std::int32_t record = 0;
    EXPECT_EQ(engine_->step(handle, key, record, stepmode::Find), status::KeyNotFound);
  }
}

TEST_F(FixtureTest, NumericKeysAreFoundByValue) {
  const int handle = openCopy("years");
  std::string key = testing::numericKey(1955);
  std::int32_t record = 0;
  ASSERT_EQ(engine_->step(handle, key, record, stepmode::Find), status::Ok);
  EXPECT_EQ(key, testing::numericKey(1955));
  // Numeric keys have no prefixes: the two bytes are refused for their length, where a text index
  // would look for keys beginning with them.
  key = "19";
  EXPECT_EQ(engine_->step(handle, key, record, stepmode::Find), status::WrongKeyLength);
}

TEST_F(FixtureTest, AddsAndDeletesOnIndependentFilesLeaveFilesTheIndependentReaderReads) {
  if (!testing::perlReaderAvailable()) GTEST_SKIP() << "perl XBase::Index is not installed";
  for (const std::string name : {"titles", "mid", "small", "empty"}) {
    const int handle = openCopy(name);
    auto model = expected(name);
    // Delete every second entry, then add a few keys that spread over the whole tree, some of them duplicates.
    for (std::size_t i = 0; i < model.size(); i += 2) {
      ASSERT_EQ(engine_->remove(handle, model[i].key, model[i].record), status::Ok) << name << " " << i;
      // The erase moves later entries down by one, so i = 0, 2 and 4 take the entries that first
      // stood at 0, 3 and 6.
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The second "Alien" has to go behind the first, and the empty text becomes a key of blanks.
    for (const std::string text : {"Aardvark", "Alien", "Zulu", "metropolis", "", "Midway", "Alien"}) {
      const std::string key = testing::paddedKey(text);
      // The upper bound puts a new key behind its equals, which is where the engine must put it
      // too.
      const auto at = std::upper_bound(model.begin(), model.end(), key,
                                       [](const std::string& k, const Entry& e) { return k < e.key; });
      // The model grows by one with each add, so the new records all differ and the order within a
      // run can be seen.
      const auto record = static_cast<std::int32_t>(1000 + model.size());
      model.insert(at, {key, record});
      ASSERT_EQ(engine_->add(handle, key, record), status::Ok) << name;
    }
    bool failed = false;
    const auto copy = dir_.path() / (name + ".ndx");
    EXPECT_EQ(testing::readWithPerl(copy, failed), model) << name;
    EXPECT_FALSE(failed) << name;
    const auto check = checkTree(copy);
    EXPECT_EQ(check.entries, model) << name;
    // close sets its argument to 0, so it needs a variable that is not const.
    int closing = handle;
    EXPECT_EQ(engine_->close(closing), status::Ok);
  }
}

class DamagedFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedFileTest, AnswersAStatusAtOpenOrWhileSteppingInBoundedTime) {
  testing::TempDir dir;
  const auto copy = dir.copy(testing::fixtureDir() / "damaged" / (GetParam() + ".ndx"), "X.NDX");
  IndexEngine engine(testing::everyNameTo(copy));
  int handle = 0;
  int result = engine.open("X", handle);
  // The fault may lie anywhere: walk all the way forwards, then all the way backwards.
  auto walk = [&](int start, int direction) {
    std::string key;
    std::int32_t record = 0;
    int answer = engine.step(handle, key, record, start);
    // The limit ends the walk even if the engine went round a cycle for ever; the answer would
    // then still be Ok and fail the test.
    for (int steps = 0; answer == status::Ok && steps < 100000; ++steps) answer = engine.step(handle, key, record, direction);
    return answer;
  };
  // Each walk runs only if the stage before found no fault: the forward one after a good open, the
  // backward one after reaching the end. Two complete walks leave NoMoreEntries, which fails the
  // test.
  if (result == status::Ok) result = walk(stepmode::First, stepmode::Next);
  if (result == status::NoMoreEntries) result = walk(stepmode::Last, stepmode::Previous);
  EXPECT_EQ(result, status::NotAnIndex);
}

TEST_P(DamagedFileTest, TheTreeCheckerReportsIt) {
  EXPECT_FALSE(checkTree(testing::fixtureDir() / "damaged" / (GetParam() + ".ndx")).sound());
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, DamagedFileTest,
                         ::testing::Values("small-bad-count", "small-short", "titles-bad-child", "titles-cycle",
                                           "titles-group", "titles-keylen", "titles-root-zero", "titles-truncate"),
                         [](const auto& test) {
                           std::string name = test.param;
                           // GoogleTest allows letters, digits and underscores in test names, so
                           // "small-bad-count" becomes "small_bad_count".
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace kornix::ndx
