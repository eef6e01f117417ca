// The rules random use checks catch the faults they name, on catalogues damaged in one place each, and keep
// quiet about what a user may legitimately leave behind.
#include "soak/catalog_invariants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ndx/index_engine.h"
#include "platform/record_file.h"
#include "state/settings_file.h"
#include "support/temporary_directory.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {
namespace {

// VIDEOS.DAT with three entries, its indexes rebuilt and switched on.
void threeIndexedEntries() {
  storeEntries(
      1, {entry("Alien", "Weaver", "Scott"), entry("Zulu", "Caine", "Endfield"), entry("Brazil", "Pryce", "Gilliam")});
  state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(1);
  utility::reindexCatalog(platform::DriveMap());
}

void changeRecord(const char* file, std::size_t length, std::uint32_t number,
                  const std::function<void(platform::Record&)>& change) {
  platform::RecordFile records = platform::RecordFile::open(file, length);
  platform::Record record = records.read(number);
  change(record);
  records.write(number, record);
}

void setDatStatus(std::uint32_t entry, int status) {
  changeRecord("VIDEOS.DAT", 200, entry,
               [&](platform::Record& r) { r.setInteger(187, static_cast<std::int16_t>(status)); });
}

void setEntryCount(double count) {
  changeRecord("VIDEOS.KXR", 14, 1, [&](platform::Record& r) { r.setDoublePrecision(2, count); });
}

void removeKey(const char* index, const std::string& key, std::int32_t record) {
  ndx::IndexEngine engine([](const std::string& name, std::string& path) {
    path = name;
    return ndx::status::Ok;
  });
  int handle = 0;
  ASSERT_EQ(engine.open(index, handle), ndx::status::Ok);
  std::string padded = key;
  padded.resize(40, ' ');
  ASSERT_EQ(engine.remove(handle, padded, record), ndx::status::Ok);
  engine.close(handle);
}

// The problems found after a turn of kornix with the index switch as the settings hold it.
std::vector<Problem> afterATurnOfKornix(CatalogueWatch& watch) {
  watch.turnStarting({Program::Catalogue, 0, 0});
  return watch.turnEnded();
}

std::vector<std::string> kinds(const std::vector<Problem>& problems) {
  std::vector<std::string> found;
  for (const Problem& problem : problems) found.push_back(problem.kind);
  return found;
}

struct DamageCase {
  const char* name;
  std::function<void()> damage;
  const char* kind;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class CatalogueRules : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CatalogueRules, CatchTheFaultTheyName) {
  const WorkingDirectory directory;
  threeIndexedEntries();
  CatalogueWatch watch;
  GetParam().damage();
  EXPECT_THAT(kinds(afterATurnOfKornix(watch)), ::testing::Contains(GetParam().kind));
}

INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, CatalogueRules,
    ::testing::Values(
        DamageCase{"StatusWordOutOfRange", [] { setDatStatus(2, 7); }, "status words"},
        DamageCase{"LinkToNoRecord",
                   [] { changeRecord("VIDEOS.DAT", 200, 2, [](platform::Record& r) { r.setSingle(119, 99); }); },
                   "links"},
        DamageCase{"LastEntryNotPointingToItself",
                   [] { changeRecord("VIDEOS.DAT", 200, 3, [](platform::Record& r) { r.setSingle(119, 1); }); },
                   "links"},
        DamageCase{"CountAboveTheRecords", [] { setEntryCount(5); }, "count"},
        // The placing of the next entry stops at the empty record 2: entry 3 could never be reached.
        DamageCase{"EntryBeyondTheCountAndAGap",
                   [] {
                     setEntryCount(1);
                     setDatStatus(2, 0);
                   },
                   "count"},
        DamageCase{"DataFileCutInsideARecord", [] { std::filesystem::resize_file("VIDEOS.DAT", 590); }, "sizes"},
        DamageCase{"IndexCutShort", [] { std::filesystem::resize_file("VIDEOS02.NDX", 700); }, "index tree"},
        DamageCase{"IndexLacksAKeyThatKornixKept", [] { removeKey("VIDEOS03.NDX", "Endfield", 2); }, "index keys"}),
    [](const ::testing::TestParamInfo<DamageCase>& testCase) { return std::string(testCase.param.name); });

TEST(CatalogueRules, AcceptACountThatTheNextPlacingMakesUpFor) {
  const WorkingDirectory directory;
  threeIndexedEntries();
  CatalogueWatch watch;
  setEntryCount(1);  // the new-entry form was not left with Esc: entries 2 and 3 are counted at the next visit
  setDatStatus(3, 9);
  EXPECT_TRUE(afterATurnOfKornix(watch).empty());
  EXPECT_TRUE(watch.finalCheck().empty());
}

TEST(CatalogueRules, AskForTheKeysOnlyOfIndexesKornixKept) {
  const WorkingDirectory directory;
  threeIndexedEntries();
  CatalogueWatch watch;
  state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(0);
  removeKey("VIDEOS01.NDX", "Zulu", 2);  // as a save with the indexes off leaves them
  EXPECT_TRUE(afterATurnOfKornix(watch).empty());

  // Switched on again without a rebuild, the indexes are still behind: no fault of kornix's.
  state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(1);
  EXPECT_TRUE(afterATurnOfKornix(watch).empty());

  // A rebuild puts them in step, and from then on kornix must keep them there.
  utility::reindexCatalog(platform::DriveMap());
  EXPECT_TRUE(afterATurnOfKornix(watch).empty());
  removeKey("VIDEOS01.NDX", "Zulu", 2);
  EXPECT_EQ(kinds(afterATurnOfKornix(watch)), std::vector<std::string>{"index keys"});
}

TEST(CatalogueRules, CheckEveryCatalogueOfTheDirectory) {
  const WorkingDirectory directory;
  threeIndexedEntries();
  std::filesystem::copy_file("VIDEOS.DAT", "films.dat");
  CatalogueWatch watch;
  changeRecord("films.dat", 200, 1, [](platform::Record& r) { r.setInteger(187, 1); });
  const std::vector<Problem> problems = afterATurnOfKornix(watch);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].text, "films.dat, entry 1: status word 1");
}

}  // namespace
}  // namespace kornix::testing
