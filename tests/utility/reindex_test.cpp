/*
 * Rebuilds the three indexes of small and large catalogues and compares what lands on disk with
 * keys worked out from the entries. The fixture stores entries in a data file, reindexCatalog
 * turns them into VIDEOS01 to VIDEOS03, for title, stars and director in that order, and entriesOf
 * reads an index back through the tree check. Tests of a failing rebuild first keep the bytes of
 * an old index and then change the entries, so that an index replaced by mistake would show as a
 * difference.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/catalog_names.h"
#include "catalog/data_files.h"
#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_error.h"

namespace kornix::testing {
namespace {

using ndx::testing::Entry;
using ndx::testing::paddedKey;

// Googletest makes a new fixture for each test, so the files of one test are not met by the next.
class Reindex : public ::testing::Test {
 protected:
  // Writes entries 1.. with the given titles, stars and directors, then the statuses.
  struct Stored {
    // The texts are borrowed. The tests with 20000 entries keep their strings in vectors that are
    // complete before the first c_str() is taken and that outlive the call.
    const char* title;
    const char* stars;
    const char* director;
    int status;  // 2 in use, 9 deleted, 0 empty
  };
  // Numbers the entries from 1 in the order given. A second call in the same test writes from
  // entry 1 again, which the failure tests use to make the data differ from the indexes.
  void storeCatalogue(const std::vector<Stored>& entries) {
    catalog::DataFiles data;
    data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), 1, drives);
    std::uint32_t number = 0;
    for (const Stored& stored : entries) {
      catalog::CatalogRecord record;
      record.setField(catalog::Field::Title, stored.title);
      record.setField(catalog::Field::Stars, stored.stars);
      record.setField(catalog::Field::Director, stored.director);
      data.rewrite(++number, record);
      // A record just written is in use (2). One toggle makes it deleted (9) and a second makes it
      // empty (0), so an entry of status 0 passes through both lines.
      if (stored.status != 2) data.toggleDeleted(number);
      if (stored.status == 0) data.toggleDeleted(number);
    }
  }

  // A damaged tree fails the test without stopping it; the entries the check gathered are still
  // returned for comparison.
  static std::vector<Entry> entriesOf(const std::string& file) {
    const ndx::TreeCheck check = ndx::checkTree(file);
    EXPECT_TRUE(check.problems.empty()) << file << ": " << (check.problems.empty() ? "" : check.problems[0]);
    return check.entries;
  }

  WorkingDirectory directory;
  platform::DriveMap drives;
};

TEST_F(Reindex, IndexesEntriesInUseAndDeletedWithEqualKeysInEntryOrder) {
  storeCatalogue({
      {"Zulu", "Caine", "Endfield", 2},
      {"Alien", "Weaver", "Scott", 2},
      {"Gone", "", "Nobody", 0},
      {"Alien", "", "Scott", 9},
      {"", "Hurt", "", 2},
  });

  const utility::ReindexResult result = utility::reindexCatalog(drives);
  EXPECT_EQ(result.records, 5u);

  // Entry 3 is empty and has no key in any index, while the deleted entry 4 keeps its keys. A
  // blank field gives no key either, so entry 5 is absent here and entry 4 is absent from the
  // stars.
  EXPECT_EQ(entriesOf("VIDEOS01.NDX"),
            (std::vector<Entry>{{paddedKey("Alien"), 2}, {paddedKey("Alien"), 4}, {paddedKey("Zulu"), 1}}));
  EXPECT_EQ(entriesOf("VIDEOS02.NDX"),
            (std::vector<Entry>{{paddedKey("Caine"), 1}, {paddedKey("Hurt"), 5}, {paddedKey("Weaver"), 2}}));
  EXPECT_EQ(entriesOf("VIDEOS03.NDX"),
            (std::vector<Entry>{{paddedKey("Endfield"), 1}, {paddedKey("Scott"), 2}, {paddedKey("Scott"), 4}}));
  EXPECT_EQ(result.indexes[0].keys, 3u);
  EXPECT_FALSE(directory.exists("VIDEOS01.NDX.new"));
}

// Z is 0x5A, a is 0x61 and the first title starts with 0x82. Compared as signed characters, 0x82
// would be negative and sort in front of both.
TEST_F(Reindex, KeysSortAsUnsignedBytes) {
  storeCatalogue({{"\x82t\x82", "", "", 2}, {"Zulu", "", "", 2}, {"alien", "", "", 2}});
  utility::reindexCatalog(drives);
  EXPECT_EQ(entriesOf("VIDEOS01.NDX"), (std::vector<Entry>{{paddedKey("Zulu"), 2},
                                                           {paddedKey("alien"), 3},
                                                           {paddedKey("\x82t\x82"), 1}}));
}

TEST_F(Reindex, AnEmptyCatalogueGivesEmptyIndexesThatOpen) {
  storeCatalogue({});
  utility::reindexCatalog(drives);
  ndx::IndexEngine engine;
  int handle = 0;
  ASSERT_EQ(engine.open("VIDEOS01", handle), ndx::status::Ok);
  std::string key;
  std::int32_t record = 0;
  EXPECT_EQ(engine.step(handle, key, record, ndx::stepmode::First), ndx::status::NoMoreEntries);
}

// Large enough for the data file to be read in parts side by side; every third STAR(s) is blank.
TEST_F(Reindex, ALargeCatalogueGivesTreesTheIndependentReaderReads) {
  constexpr int Count = 20000;
  std::vector<std::string> titles;
  std::vector<std::string> stars;
  for (int i = 0; i < Count; ++i) {
    // 7919 shares no factor with 10000, so two values of i give the same title just when they are
    // 10000 apart. The largest product, 19999 * 7919 = 158372081, still fits an int.
    titles.push_back("Title " + std::to_string((i * 7919) % (Count / 2)));  // every title twice
    stars.push_back(i % 3 == 0 ? "" : "Star " + std::to_string(i % 101));
  }
  std::vector<Stored> entries;
  for (int i = 0; i < Count; ++i) entries.push_back({titles[i].c_str(), stars[i].c_str(), "Director", i % 10 == 9 ? 9 : 2});
  storeCatalogue(entries);

  utility::reindexCatalog(drives);
  for (int member : {1, 2}) {
    std::vector<Entry> expected;
    for (int i = 0; i < Count; ++i) {
      const std::string& key = member == 1 ? titles[i] : stars[i];
      if (!key.empty()) expected.push_back({paddedKey(key), i + 1});
    }
    // The entry number must be part of the comparison: std::sort is not stable and could swap the
    // two entries of one title.
    std::sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) {
      return a.key < b.key || (a.key == b.key && a.record < b.record);
    });
    const std::string file = member == 1 ? "VIDEOS01.NDX" : "VIDEOS02.NDX";
    EXPECT_EQ(entriesOf(file), expected) << file;
    if (ndx::testing::perlReaderAvailable()) {
      bool failed = false;
      EXPECT_EQ(ndx::testing::readWithPerl(directory.path() / file, failed), expected) << file;
      EXPECT_FALSE(failed);
    }
  }
}

// A catalogue with more records than the rebuild holds in memory is sorted in runs on disk and merged: the same
// index bytes as a rebuild in memory, for stretches read by one thread and by several, equal keys across the
// stretches in entry order, and nothing left beside the indexes.
TEST_F(Reindex, ACatalogueLargerThanItsMemoryGivesTheSameIndexBytes) {
  constexpr int Count = 20000;
  std::vector<std::string> titles;
  std::vector<std::string> stars;
  for (int i = 0; i < Count; ++i) {
    // With 50 titles for 20000 entries each title comes 400 times, so equal keys lie in different
    // stretches and the merge has to bring them back into entry order.
    titles.push_back("Title " + std::to_string((i * 7919) % 50));
    stars.push_back(i % 3 == 0 ? "" : "Star " + std::to_string(i % 101));
  }
  std::vector<Stored> entries;
  for (int i = 0; i < Count; ++i) entries.push_back({titles[i].c_str(), stars[i].c_str(), "Director", i % 10 == 9 ? 9 : 2});
  storeCatalogue(entries);
  utility::reindexCatalog(drives);
  const std::vector<std::string> members = {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"};
  std::vector<std::vector<std::uint8_t>> inMemory;
  for (const std::string& file : members) inMemory.push_back(directory.read(file));

  // 997 cuts the 20000 entries into 21 stretches, the last of 60 entries; 17000 cuts them into
  // two, of 17000 and 3000.
  for (const std::uint32_t recordsInMemory : {997u, 17000u}) {
    const utility::ReindexResult result = utility::reindexCatalog(drives, {}, recordsInMemory);
    for (std::size_t k = 0; k < members.size(); ++k) {
      EXPECT_EQ(directory.read(members[k]), inMemory[k]) << members[k] << " from stretches of " << recordsInMemory;
      // Called for its check of the tree alone; the entries it returns are dropped.
      entriesOf(members[k]);
    }
    EXPECT_EQ(result.indexes[0].keys, static_cast<std::size_t>(Count));
    // The stars are blank for i = 0, 3, up to 19998: (20000 + 2) / 3 = 6667 blanks, which leaves
    // 13333 keys.
    EXPECT_EQ(result.indexes[1].keys, static_cast<std::size_t>(Count - (Count + 2) / 3));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(directory.path())) ++files;
    EXPECT_EQ(files, 4u) << "the data file and the three indexes";
  }
}

TEST_F(Reindex, UsesTheCatalogueNamedInTheSettingsAndRefusesANameWithADigit) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "TAPES.DAT"));
  directory.write("TAPES.DAT", {});
  utility::reindexCatalog(drives);
  EXPECT_TRUE(directory.exists("TAPESX01.NDX"));
  EXPECT_TRUE(directory.exists("TAPESX03.NDX"));

  directory.write("KORNIX.KXF", settingsBytes(7, 0, "TAPES2.DAT"));
  EXPECT_THROW(utility::reindexCatalog(drives), utility::UtilityError);
  EXPECT_FALSE(directory.exists("TAPES2.DAT"));
}

TEST_F(Reindex, WithoutACatalogueSaysSoAndCreatesNothing) {
  // The message matters here as well as the type, so the error is caught and compared; FAIL covers
  // a rebuild that returns normally.
  try {
    utility::reindexCatalog(drives);
    FAIL() << "rebuilt indexes of no catalogue";
  } catch (const utility::UtilityError& error) {
    EXPECT_STREQ(error.what(), "there is no catalogue VIDEOS.DAT here (its data file is missing)");
  }
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(Reindex, AFailedRebuildLeavesTheOldIndexesAndNoTemporaryFile) {
  storeCatalogue({{"Alien", "Weaver", "Scott", 2}});
  utility::reindexCatalog(drives);
  const auto before = directory.read("VIDEOS01.NDX");
  // The added entry would change the title index, so equal bytes below show that the old file is
  // still in place.
  storeCatalogue({{"Alien", "Weaver", "Scott", 2}, {"Brazil", "Pryce", "Gilliam", 2}});
  std::filesystem::create_directory(directory.path() / "VIDEOS03.NDX.new");  // member 3 cannot be written

  EXPECT_THROW(utility::reindexCatalog(drives), utility::UtilityError);
  EXPECT_EQ(directory.read("VIDEOS01.NDX"), before) << "member 1 was built, yet not put in place";
  EXPECT_FALSE(directory.exists("VIDEOS01.NDX.new"));
  EXPECT_FALSE(directory.exists("VIDEOS02.NDX.new"));
}

// The rebuild holds the files it replaces from its start; what stands at an index's name that is no plain file is
// not waited on (a FIFO would keep an open waiting for a writer) and is replaced all the same.
TEST_F(Reindex, ReplacesAFifoAtAnIndexsNameWithoutWaitingOnIt) {
  storeCatalogue({{"Alien", "Weaver", "Scott", 2}, {"Brazil", "Pryce", "Gilliam", 2}});
  ASSERT_EQ(::mkfifo((directory.path() / "VIDEOS02.NDX").c_str(), 0600), 0);

  utility::reindexCatalog(drives);
  EXPECT_EQ(entriesOf("VIDEOS02.NDX"), (std::vector<Entry>{{paddedKey("Pryce", 40), 2}, {paddedKey("Weaver", 40), 1}}));
}

TEST_F(Reindex, RunsThatCannotBeWrittenFailTheRebuildAndLeaveTheOldIndexes) {
  // With 10 records held in memory the 41 entries of the second rebuild do not fit, so it has to
  // write runs to disk and meets the size limit there.
  std::vector<Stored> entries(40, Stored{"Alien", "Weaver", "Scott", 2});
  storeCatalogue(entries);
  utility::reindexCatalog(drives);
  const auto before = directory.read("VIDEOS01.NDX");
  entries.push_back({"Brazil", "Pryce", "Gilliam", 2});
  storeCatalogue(entries);
  {
    const FileSizeLimit limit(64);  // more than the settings' records, less than a run
    try {
      utility::reindexCatalog(drives, {}, 10);
      FAIL() << "rebuilt without room for the runs";
    } catch (const utility::UtilityError& error) {
      EXPECT_STREQ(error.what(), "VIDEOS01.NDX: the disk is full");
    }
  }
  EXPECT_EQ(directory.read("VIDEOS01.NDX"), before);
  EXPECT_FALSE(directory.exists("VIDEOS01.NDX.new"));
}

TEST_F(Reindex, ReportsProgressUpToTheWholeWork) {
  storeCatalogue({{"Alien", "Weaver", "Scott", 2}, {"Brazil", "Pryce", "Gilliam", 2}});
  // The two start out different, so a rebuild that never reports progress fails the last check.
  std::uint64_t lastDone = 0;
  std::uint64_t lastTotal = 1;
  utility::reindexCatalog(drives, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_GE(done, lastDone);
    lastDone = done;
    lastTotal = total;
  });
  EXPECT_EQ(lastDone, lastTotal);
}

}  // namespace
}  // namespace kornix::testing
