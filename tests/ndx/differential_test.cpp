/*
 * Runs long pseudo-random series of adds, removes, finds and steps against an index file and
 * against a sorted vector in memory, and stops when the two disagree. Each mix supplies a layout
 * and a key generator; the test rolls an operation, applies it to both sides and compares status,
 * key and record. The model also holds the position of the current entry, which it drops whenever
 * an entry is added or removed. From time to time the index is reopened and its file is checked as
 * a tree, and at the end an outside Perl reader, where installed, must list the same entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <random>

#include "ndx/bulk_build.h"
#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

using testing::Entry;

// A mix of keys and a layout to run the engine against the model with.
struct Mix {
  const char* name;
  IndexLayout layout;
  int operations;
  int targetSize;  // the model grows towards this many entries, then shrinks and grows again
  // The key for the n-th add.
  std::function<std::string(std::mt19937&, int)> key;
};

// Byte 7 is shifted in first, so byte 0 ends up lowest: the key is a little-endian double, as
// numericKey writes it. The key must have at least eight bytes.
double numberOf(const std::string& key) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(key[static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(bits);
}

// The engine's behaviour in plain terms: entries in index order, equal keys in the order added.
class Model {
 public:
  explicit Model(bool numeric) : numeric_(numeric) {}

  // Numeric keys have to be compared by value, because the bytes of a little-endian double do not
  // sort in the order of the numbers.
  bool less(const std::string& a, const std::string& b) const {
    return numeric_ ? numberOf(a) < numberOf(b) : a < b;
  }
  void add(const std::string& key, std::int32_t record) {
    // The upper bound lies behind all equal keys, which keeps a run in the order added: after
    // records 30 and 10 under one key, record 20 goes third.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), key,
                                     [&](const std::string& k, const Entry& e) { return less(k, e.key); });
    entries_.insert(at, {key, record});
    // The insertion may have shifted the current entry, so its old position can no longer be
    // relied on.
    current_.reset();
  }
  bool remove(const std::string& key, std::int32_t record) {
    // Cleared before the search, so a removal that finds nothing drops the current entry too.
    current_.reset();
    // Key and record must both match, since several entries may share a key.
    const auto at = std::find(entries_.begin(), entries_.end(), Entry{key, record});
    if (at == entries_.end()) return false;
    entries_.erase(at);
    return true;
  }
  // Keys that begin with the prefix lie together from its lower bound on, so the first candidate
  // decides and the loop returns in its first pass. An empty prefix matches the first entry, if
  // there is one.
  std::optional<std::size_t> find(const std::string& prefix) const {
    for (std::size_t i = lowerBound(prefix); i < entries_.size(); ++i) {
      if (entries_[i].key.compare(0, prefix.size(), prefix) == 0) return i;
      return std::nullopt;
    }
    return std::nullopt;
  }

  std::vector<Entry> entries_;
  // Position in entries_ of the entry the engine should be standing on; empty after a change, a
  // failed find or a reopen.
  std::optional<std::size_t> current_;

 private:
  std::size_t lowerBound(const std::string& prefix) const {
    // An empty prefix has no eight bytes to decode, so it takes the comparison by bytes below,
    // where nothing is less than it and the answer is position 0.
    if (numeric_ && !prefix.empty()) {
      return static_cast<std::size_t>(std::partition_point(entries_.begin(), entries_.end(),
                                                           [&](const Entry& e) { return less(e.key, prefix); }) -
                                      entries_.begin());
    }
    // Just the leading bytes, as many as the prefix has, are compared: "ABC" counts as equal to
    // "AB", so the first such key is the boundary.
    return static_cast<std::size_t>(
        std::partition_point(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return e.key.compare(0, prefix.size(), prefix) < 0; }) -
        entries_.begin());
  }

  bool numeric_;
};

class DifferentialTest : public ::testing::TestWithParam<Mix> {
 protected:
  // The handle is 0 before the first open. A fresh handle has no current entry, so the model's is
  // cleared as well. A failing ASSERT leaves just this helper, which is why callers in the loop
  // wrap it.
  void reopen() {
    if (handle_ != 0) {
      ASSERT_EQ(engine_.close(handle_), status::Ok);
    }
    ASSERT_EQ(engine_.open("MIX", handle_), status::Ok);
    model_->current_.reset();
  }

  // The odd starting values show whether a failed step wrote to its arguments, which it must not.
  // The model's current entry moves on success alone.
  void checkStep(int mode, std::optional<std::size_t> expected, int failure = status::NoMoreEntries) {
    std::string key = "unchanged";
    std::int32_t record = -5;
    const int answer = engine_.step(handle_, key, record, mode);
    if (!expected) {
      ASSERT_EQ(answer, failure) << "mode " << mode;
      ASSERT_EQ(key, "unchanged");
      ASSERT_EQ(record, -5);
      return;
    }
    ASSERT_EQ(answer, status::Ok) << "mode " << mode;
    ASSERT_EQ((Entry{key, record}), model_->entries_[*expected]) << "mode " << mode;
    model_->current_ = expected;
  }

  // Reads the file while the engine may still hold it open, so changes have to be on disk by now.
  void checkFile() {
    const auto check = checkTree(dir_.path() / "MIX.NDX");
    ASSERT_TRUE(check.problems.empty()) << check.problems.front();
    ASSERT_EQ(check.entries, model_->entries_);
  }

  testing::TempDir dir_;
  IndexEngine engine_{testing::namesIn(dir_.path())};
  int handle_ = 0;
  std::optional<Model> model_;
};

TEST_P(DifferentialTest, AgreesWithAPlainModelThroughMixedOperations) {
  const Mix& mix = GetParam();
  // A fixed seed gives the same sequence on each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(20240101);
  model_.emplace(mix.layout.keyType == 1);
  Model& model = *model_;
  { ASSERT_EQ(BulkBuilder((dir_.path() / "MIX.NDX").string(), mix.layout).finish(), status::Ok); }
  reopen();
  std::int32_t nextRecord = 1;
  bool growing = true;
  int added = 0;
  int reopens = 0;
  // The size must not be 0: size - 1 would wrap round to the largest value.
  auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
  for (int op = 0; op < mix.operations; ++op) {
    const std::size_t size = model.entries_.size();
    if (size >= static_cast<std::size_t>(mix.targetSize)) growing = false;
    if (size == 0) growing = true;
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    // The flag moves the border between adding and removing: when it is set, rolls 0 to 44 add and
    // 45 to 54 remove; otherwise 0 to 9 add and 10 to 54 remove.
    if (roll < (growing ? 45 : 10)) {
      const std::string key = mix.key(random, added++);
      ASSERT_EQ(engine_.add(handle_, key, nextRecord), status::Ok);
      model.add(key, nextRecord++);
    } else if (roll < 55) {
      if (size == 0) continue;
      // Mostly a random entry; sometimes a whole run from the front, which empties subtrees one after another.
      const std::size_t from = roll < 50 ? pick(size) : 0;
      const std::size_t count = roll < 50 ? 1 : std::min<std::size_t>(size, 1 + pick(40));
      for (std::size_t i = 0; i < count; ++i) {
        // Each removal moves the later entries down, so taking position 0 again and again removes
        // the run from the front.
        const Entry gone = model.entries_[std::min(from, model.entries_.size() - 1)];
        ASSERT_EQ(engine_.remove(handle_, gone.key, gone.record), status::Ok);
        model.remove(gone.key, gone.record);
      }
    } else if (roll < 58) {
      const std::string key = size ? model.entries_[pick(size)].key : mix.key(random, 0);
      // Records handed out so far are below nextRecord, so this pair does not exist even when the
      // key does.
      ASSERT_EQ(engine_.remove(handle_, key, nextRecord + 1), status::KeyNotFound);
      model.current_.reset();
    } else if (roll < 70) {
      std::string prefix = size ? model.entries_[pick(size)].key : mix.key(random, 0);
      if (mix.layout.keyType == 0) {
        // Cuts the key to any length from 0 to its full size. Numeric keys stay whole, since part
        // of a double's bytes has no place in the order.
        prefix.resize(pick(prefix.size() + 1));
        // Raising the last byte, "AB" to "AC" say, makes prefixes that may match nothing, so
        // failed finds get tried too.
        if (roll < 63 && !prefix.empty()) prefix.back() = static_cast<char>(prefix.back() + 1);
      }
      std::string key = prefix;
      std::int32_t record = -5;
      const auto expected = model.find(prefix);
      const int answer = engine_.step(handle_, key, record, stepmode::Find);
      if (!expected) {
        ASSERT_EQ(answer, status::KeyNotFound);
        model.current_.reset();
      } else {
        ASSERT_EQ(answer, status::Ok);
        ASSERT_EQ((Entry{key, record}), model.entries_[*expected]);
        model.current_ = expected;
      }
    } else if (roll < 73) {
      checkStep(stepmode::First, size ? std::optional<std::size_t>(0) : std::nullopt);
    } else if (roll < 76) {
      checkStep(stepmode::Last, size ? std::optional<std::size_t>(size - 1) : std::nullopt);
    } else if (roll < 99) {
      // With no current entry in the model, the step goes to the last entry instead, so nothing is
      // assumed about where the engine stands after a change.
      if (!model.current_) {
        checkStep(stepmode::Last, size ? std::optional<std::size_t>(size - 1) : std::nullopt);
        continue;
      }
      const std::size_t at = *model.current_;
      const bool forwards = roll < 88;
      const auto expected = forwards ? (at + 1 < size ? std::optional(at + 1) : std::nullopt)
                                     : (at > 0 ? std::optional(at - 1) : std::nullopt);
      checkStep(forwards ? stepmode::Next : stepmode::Previous, expected);
      // Running off either end leaves the same entry current, and the next relative step is
      // checked from there.
      if (!expected) model.current_ = at;
    } else {
      ASSERT_NO_FATAL_FAILURE(reopen());
      // After a reopen nothing is current: Previous has nowhere to go, while Next starts at the
      // first entry.
      checkStep(stepmode::Previous, std::nullopt);
      checkStep(stepmode::Next, size ? std::optional<std::size_t>(0) : std::nullopt);
      // Roll 99 comes up about once in 100 operations, so 100000 of them give about 1000 reopens
      // and 125 file checks.
      if (++reopens % 8 == 0) {
        ASSERT_NO_FATAL_FAILURE(checkFile());
      }
    }
    // An ASSERT inside checkStep returns from checkStep alone; this ends the test itself.
    if (HasFatalFailure()) return;
  }
  ASSERT_NO_FATAL_FAILURE(checkFile());
  if (!testing::perlReaderAvailable()) GTEST_SKIP() << "perl XBase::Index is not installed";
  bool failed = false;
  auto perlEntries = testing::readWithPerl(dir_.path() / "MIX.NDX", failed);
  EXPECT_FALSE(failed);
  std::vector<Entry> expected = model.entries_;
  // The Perl reader gives numbers as text, so the model's eight-byte keys are turned into the same
  // text before comparing.
  if (mix.layout.keyType == 1) {
    for (Entry& entry : expected) entry.key = testing::perlNumber(numberOf(entry.key));
  }
  EXPECT_EQ(perlEntries, expected);
}

// Draws from the first `alphabet` capitals, then pads with blanks. A small alphabet forces
// repeats: 3 letters in 3 places make just 27 different keys.
std::string letters(std::mt19937& random, int alphabet, int length, std::size_t keyLength = 40) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>('A' + std::uniform_int_distribution<int>(0, alphabet - 1)(random));
  return testing::paddedKey(text, keyLength);
}

// No layout here asks for unique keys, because the model accepts duplicates. The sorted and
// reversed mixes count from seven-digit numbers, which keep seven digits over 100000 operations,
// so text order follows number order.
const Mix mixes[] = {
    {"Random", {40, 0, false, "TITLE"}, 100000, 6000,
     [](std::mt19937& r, int) { return letters(r, 26, std::uniform_int_distribution<int>(1, 12)(r)); }},
    {"Sorted", {40, 0, false, "TITLE"}, 100000, 6000,
     [](std::mt19937&, int n) { return testing::paddedKey(std::to_string(1000000 + n)); }},
    {"Reversed", {40, 0, false, "TITLE"}, 100000, 6000,
     [](std::mt19937&, int n) { return testing::paddedKey(std::to_string(9000000 - n)); }},
    {"AllEqual", {40, 0, false, "TITLE"}, 100000, 400,
     [](std::mt19937&, int) { return testing::paddedKey("Same"); }},
    {"ManyDuplicates", {40, 0, false, "TITLE"}, 100000, 3000,
     [](std::mt19937& r, int) { return letters(r, 3, 3); }},
    {"LongKeysDeepTree", {100, 0, false, "TITLE"}, 100000, 3000,
     [](std::mt19937& r, int) { return letters(r, 4, 6, 100); }},
    {"ShortKeysWidePages", {10, 0, false, "CODE"}, 100000, 6000,
     [](std::mt19937& r, int) { return letters(r, 26, 4, 10); }},
    {"Numbers", {8, 1, false, "YEAR"}, 100000, 6000,
     [](std::mt19937& r, int) {
       // Quarters from -750 to 750 are exact in a double, so equal numbers have equal bytes; the
       // 6001 possible values also bring duplicates.
       return testing::numericKey(std::uniform_int_distribution<int>(-3000, 3000)(r) / 4.0);
     }},
};

INSTANTIATE_TEST_SUITE_P(KeyMixes, DifferentialTest, ::testing::ValuesIn(mixes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kornix::ndx
