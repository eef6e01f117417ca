// Imports are all or nothing for the real kornix-utility: two at once into a directory without a catalogue, one
// killed or ended by a signal half way, then the catalogue opened by the utility and by kornix.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "catalog/data_files.h"
#include "catalog/level.h"
#include "utility/edits/index_switch.h"
#include "utility/reindex/reindex.h"
#include "utility_catalog.h"
#include "utility_process.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;

// A CSV of `rows` entries titled PREFIX 1, PREFIX 2, ...
void writeCsv(const fs::path& file, const std::string& prefix, int rows) {
  std::ofstream out(file, std::ios::binary);
  out << "TITLE,STAR(s),DIRECTOR\r\n";
  for (int row = 1; row <= rows; ++row) out << prefix << ' ' << row << ",Star " << row % 97 << ",Director\r\n";
}

// How many entries in use in the catalogue of the current directory have a title beginning with `prefix` and a
// blank.
std::size_t entriesTitled(const std::string& prefix) {
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::CollectorLevel, platform::DriveMap{});
  std::size_t found = 0;
  for (std::uint32_t entry = 1; entry <= data.recordCount(); ++entry) {
    const catalog::CatalogRecord record = data.read(entry);
    if (record.status() == catalog::entrystatus::InUse && record.field(catalog::Field::Title).starts_with(prefix + " ")) {
      ++found;
    }
  }
  return found;
}

// The files of the catalogue and the settings, to tell that an import left them as they were.
std::map<std::string, std::vector<std::uint8_t>> catalogueBytes(const TemporaryDirectory& directory) {
  std::map<std::string, std::vector<std::uint8_t>> files = directoryBytes(directory);
  std::erase_if(files, [](const auto& file) { return file.first.ends_with(".csv"); });
  return files;
}

// A catalogue of three entries with its indexes on, and a CSV large enough for an import to take a while.
constexpr int ManyRows = 150'000;
void catalogueAndLargeCsv(const WorkingDirectory& directory) {
  storeEntries(catalog::AdvancedLevel, {entry("Alien", "Weaver", "Scott"), entry("Brazil", "Pryce", "Gilliam"),
                                        entry("Casablanca", "Bogart", "Curtiz")});
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  writeCsv(directory.path() / "many.csv", "Imported", ManyRows);
}

// Waits until the import has begun to write the data file.
void awaitWriting(const TemporaryDirectory& directory, std::uintmax_t sizeBefore) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code unknown;
    if (fs::exists(directory.path() / "VIDEOS.KXJ") &&
        fs::file_size(directory.path() / "VIDEOS.DAT", unknown) > sizeBefore + 100 * catalog::DatRecordLength) {
      return;
    }
    std::this_thread::yield();
  }
  FAIL() << "the import did not begin to write";
}

TEST(TwoImportsAtOnce, IntoADirectoryWithoutACatalogueEachImportsAllItsRowsOrIsRefused) {
  for (int round = 0; round < 3; ++round) {
    WorkingDirectory directory;
    writeCsv(directory.path() / "a.csv", "First", 20'000);
    writeCsv(directory.path() / "b.csv", "Second", 20'000);
    UtilityProcess first(directory.path(), {"import", "a.csv"});
    UtilityProcess second(directory.path(), {"import", "b.csv"});
    const UtilityProcess::Ended ended[] = {first.wait(), second.wait()};

    const std::size_t imported[] = {entriesTitled("First"), entriesTitled("Second")};
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(ended[i].exited) << "signal " << ended[i].status;
      if (ended[i].status == 0) {
        EXPECT_EQ(imported[i], 20'000u) << ended[i].out;
      } else {
        EXPECT_EQ(ended[i].status, 1);
        EXPECT_NE(ended[i].err.find("is in use by "), std::string::npos) << ended[i].err;
        EXPECT_EQ(imported[i], 0u);
      }
    }
    const UtilityProcess::Ended check = runUtility(directory.path(), {"check"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("no problems found"), std::string::npos) << check.out;
  }
}

// Killed half way, the import leaves its journal, which the next command puts back before it reads anything.
TEST(ImportStoppedHalfWay, KilledItIsPutBackByTheNextCommandAndByKornix) {
  WorkingDirectory directory;
  catalogueAndLargeCsv(directory);
  const auto before = catalogueBytes(directory);

  for (const bool byKornix : {false, true}) {
    {
      UtilityProcess import(directory.path(), {"import", "many.csv"});
      awaitWriting(directory, before.at("VIDEOS.DAT").size());
      import.signal(SIGKILL);
      const UtilityProcess::Ended killed = import.wait();
      ASSERT_FALSE(killed.exited);
    }
    ASSERT_TRUE(directory.exists("VIDEOS.KXJ")) << "the journal of the import cut off";
    if (byKornix) {
      runKornix("{Enter}{Esc}");
    } else {
      const UtilityProcess::Ended check = runUtility(directory.path(), {"check"});
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      EXPECT_NE(check.err.find("VIDEOS.KXJ: a change of the catalogue that did not finish was undone"),
                std::string::npos)
          << check.err;
      EXPECT_NE(check.out.find("no problems found"), std::string::npos) << check.out;
    }
    EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
    std::map<std::string, std::vector<std::uint8_t>> after = catalogueBytes(directory);
    after.erase("KORNIX.KXF");  // kornix's start clears its launch marker
    std::map<std::string, std::vector<std::uint8_t>> expected = before;
    expected.erase("KORNIX.KXF");
    EXPECT_EQ(after, expected) << (byKornix ? "opened by kornix" : "opened by check");
  }
}

class ImportEndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(ImportEndedBySignal, StopsAtOncePutsEverythingBackSaysSoAndTheSecondRunImportsEachRowOnce) {
  WorkingDirectory directory;
  catalogueAndLargeCsv(directory);
  const auto before = catalogueBytes(directory);

  UtilityProcess import(directory.path(), {"import", "many.csv"});
  awaitWriting(directory, before.at("VIDEOS.DAT").size());
  import.signal(GetParam());
  const UtilityProcess::Ended ended = import.wait();
  ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status;
  EXPECT_EQ(ended.status, 1);
  const std::string said = std::string("stopped by SIG") + sigabbrev_np(GetParam()) +
                           "; nothing was imported, the catalogue is as it was";
  EXPECT_NE(ended.err.find(said), std::string::npos) << ended.err;
  EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  EXPECT_EQ(catalogueBytes(directory), before);

  const UtilityProcess::Ended again = runUtility(directory.path(), {"import", "many.csv"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(entriesTitled("Imported"), static_cast<std::size_t>(ManyRows));
  const UtilityProcess::Ended check = runUtility(directory.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Signals, ImportEndedBySignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& tested) { return std::string("SIG") + sigabbrev_np(tested.param); });

}  // namespace
}  // namespace kornix::testing

