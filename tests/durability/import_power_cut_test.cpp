// Power cuts during an import. kornix-utility imports a few thousand rows, titled in no order, into a catalogue
// (empty, or holding a few entries; with the indexes on, or off) while every write, truncation, sync, creation,
// removal and rename of its directory is recorded; then the power-cut states are sampled as for the saves and
// each is opened as kornix opens a catalogue (a journal left over put back). Each state must be, in the
// catalogue's files, exactly as before the import or as after it, with every row, and the directory holding
// exactly the files, by name and bytes, it held before or after it (no index kept aside, no file the import
// created or half wrote left over); every index a sound tree and, with the indexes on, holding the keys of every
// entry; the count covering every entry. For make soak the
// cut sampling of the saves applies, and KORNIX_POWER_CUT_IMPORT_ROWS sets the rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "catalog/level.h"
#include "durability/catalog_state.h"
#include "durability/cut_sampling.h"
#include "durability/disk_recorder.h"
#include "durability/power_cut.h"
#include "support/scenario.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {
namespace {

struct ImportCase {
  const char* name;
  int level;
  bool indexesOn;
  std::vector<StoredEntry> entriesBefore;
  // The directory holds no catalogue: only the settings (the indexes off) and the empty data file the
  // catalogue's lock creates.
  bool noCatalogue = false;
};

// The level of a control file the import creates.
constexpr int NewControlFileLevel = 0;

void PrintTo(const ImportCase& test, std::ostream* out) { *out << test.name; }

const std::vector<std::string> IndexFiles{"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"};

// `rows` rows whose titles, stars and directors come in no order, so that their keys land all over each index.
void writeCsv(const std::filesystem::path& file, std::uint64_t rows) {
  std::ofstream out(file, std::ios::binary);
  out << "TITLE,STAR(s),DIRECTOR\r\n";
  for (std::uint64_t row = 0; row < rows; ++row) {
    const std::uint64_t n = (row * 7919) % rows;
    out << "IMPORTED FILM " << n << ",STAR " << (n * 31) % 211 << ",DIRECTOR " << n % 53 << "\r\n";
  }
}

std::uint32_t recordCount(int level) {
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), level, platform::DriveMap{});
  return data.recordCount();
}

class ImportPowerCut : public ::testing::TestWithParam<ImportCase> {
 protected:
  // The catalogue at the case's level, with its entries and its three indexes made, switched as the case says.
  void makeCatalogue() {
    const ImportCase& test = GetParam();
    directory_.write("VIDEOS.DAT", {});
    if (test.noCatalogue) {
      directory_.write("KORNIX.KXF", settingsBytes(7, 0, "", 0));
      return;
    }
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    control.setLevel(test.level);
    control.close();
    storeEntries(test.level, test.entriesBefore);
    directory_.write("KORNIX.KXF", settingsBytes(7, 0, "", 1));
    const CommandResult reindexed = runUtilityCommand({"reindex"});
    ASSERT_EQ(reindexed.status, 0) << reindexed.err;
    if (!test.indexesOn) directory_.write("KORNIX.KXF", settingsBytes(7, 0, "", 0));
  }

  // The import of the CSV, everything it does to the files of its directory recorded.
  PowerCutLog recordedImport(const std::string& csv) {
    Files initial = filesIn(directory_.path());
    DiskRecorder::record(directory_.path());
    const CommandResult imported = runUtilityCommand({"import", csv});
    PowerCutLog log(std::move(initial), DiskRecorder::stop());
    EXPECT_EQ(imported.status, 0) << imported.err;
    return log;
  }

  WorkingDirectory directory_;
  TemporaryDirectory cutStates_;
};

TEST_P(ImportPowerCut, TheCatalogueIsAsBeforeTheImportOrHoldsEveryRow) {
  const ImportCase& test = GetParam();
  const std::uint64_t rows = fromEnvironment("KORNIX_POWER_CUT_IMPORT_ROWS", 3000);
  makeCatalogue();
  writeCsv(directory_.path() / "rows.csv", rows);
  const PowerCutLog log = recordedImport("rows.csv");
  ASSERT_FALSE(::testing::Test::HasFailure());

  const Files filesBefore = log.fullState(0);
  const Files filesAfter = log.fullState(log.size());
  const Files before = catalogueFilesOf(filesBefore);
  const Files after = catalogueFilesOf(filesAfter);
  const std::set<std::string> namesBefore = namesOf(filesBefore);
  const std::set<std::string> namesAfter = namesOf(filesAfter);
  if (test.noCatalogue) {
    ASSERT_NE(namesBefore, namesAfter) << "the import creates the catalogue's files";
  }
  const CurrentDirectory inCutStates(cutStates_.path());
  DiskRecorder::quiet(true);
  {
    putFiles(cutStates_.path(), after);
    const std::vector<std::string> problems = catalogueProblems(test.level, test.indexesOn, !test.noCatalogue);
    ASSERT_TRUE(problems.empty()) << "the catalogue after the import" << describe(problems);
    ASSERT_EQ(recordCount(test.level), test.entriesBefore.size() + rows) << "every row imported";
    for (const std::string& index : IndexFiles) {
      if (test.noCatalogue) break;
      EXPECT_EQ(before.at(index) == after.at(index), !test.indexesOn) << index << " changed only with the indexes on";
    }
  }
  // The indexes are kept aside by their names, not copied into the journal.
  std::uint64_t journalled = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log.op(i).kind == DiskOp::Kind::Write && log.op(i).name == JournalFile) journalled += log.op(i).bytes.size();
  }
  std::uint64_t indexBytes = 0;
  for (const std::string& index : IndexFiles) indexBytes += before.at(index).size();
  if (test.indexesOn) {
    EXPECT_LT(journalled, indexBytes) << "the journal holds no copy of the indexes";
  }

  // Each state is checked in full (every record read, every index walked), so the cuts are sampled more sparsely
  // than the saves' unless the soak asks for more.
  std::size_t states = 0;
  std::size_t played = 0;
  std::size_t completed = 0;
  forEachCut(log, CutSampling::fromEnvironment({.stride = 1, .randomSubsets = 4, .allSubsetsUpTo = 4}), static_cast<std::uint64_t>(test.level),
             [&](std::size_t position, const std::vector<bool>& kept) {
    const PutBack cut = playBackCut(log, position, kept, test.level, test.indexesOn, !test.noCatalogue);
    ++states;
    if (cut.journalPlayedBack) ++played;
    ASSERT_TRUE(cut.problems.empty()) << cut.where << describe(cut.problems);
    ASSERT_TRUE(cut.catalogue == before || cut.catalogue == after)
        << cut.where << ": the catalogue is neither as before the import nor as after it";
    // Nothing of the import's own is left: no index kept aside, no file it created, none written half.
    ASSERT_EQ(cut.names, cut.catalogue == before ? namesBefore : namesAfter)
        << cut.where << ": the files in the directory are not those of the catalogue as it is";
    ASSERT_TRUE(cut.files == filesBefore || cut.files == filesAfter)
        << cut.where << ": the files are neither those before the import nor those after it:"
        << differences(cut.files, cut.catalogue == before ? filesBefore : filesAfter);
    if (cut.catalogue == after) ++completed;
  });
  DiskRecorder::quiet(false);
  std::cout << test.name << ": " << log.size() << " calls recorded for " << rows << " rows, " << states
            << " power-cut states checked, " << played << " with a journal played back, " << completed
            << " with the import whole\n";
  EXPECT_GT(played, 0u);
  EXPECT_GT(completed, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, ImportPowerCut,
    ::testing::Values(
        ImportCase{"ProfessionalIndexesOnEmpty", catalog::ProfessionalLevel, true, {}},
        ImportCase{"ProfessionalIndexesOnWithEntries", catalog::ProfessionalLevel, true,
                   {entry("CASABLANCA", "BOGART", "CURTIZ"), entry("ALIEN", "WEAVER", "SCOTT"),
                    entry("BRAZIL", "PRYCE", "GILLIAM", true), entry("METROPOLIS", "HELM", "LANG")}},
        ImportCase{"CollectorIndexesOffEmpty", catalog::CollectorLevel, false, {}},
        ImportCase{"CollectorIndexesOffWithEntries", catalog::CollectorLevel, false,
                   {entry("CASABLANCA", "BOGART", "CURTIZ"), entry("ALIEN", "WEAVER", "SCOTT"),
                    entry("BRAZIL", "PRYCE", "GILLIAM", true)}},
        ImportCase{"NoCatalogue", NewControlFileLevel, false, {}, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kornix::testing
