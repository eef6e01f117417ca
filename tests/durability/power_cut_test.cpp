// Power cuts during saves. kornix saves 50 changes at a level with the indexes on (new entries whose keys split
// leaves and grow the root, edits, a deletion toggled) while every write, truncation, sync, creation, removal
// and rename of its directory is recorded; then every state a power cut may leave (the cut after each recorded
// call; of what was not yet synced, every subset when it is small, random subsets when not) is put in a
// directory of its own and opened as kornix opens a catalogue (a journal left over put back). Each state must
// be, in the catalogue's files, exactly as the files were when kornix last waited for its user, or as they were
// when it next did: a save reported done is there whole (records, count, every index), the one being made is
// there whole or not at all; and every index is a sound tree holding the keys of the entries. The sizes, for
// make soak: KORNIX_POWER_CUT_STRIDE (every how many calls a cut is tried), KORNIX_POWER_CUT_SUBSETS (random
// subsets a cut), KORNIX_POWER_CUT_ALL_SUBSETS (up to how many calls not synced every subset is tried),
// KORNIX_POWER_CUT_SEED.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "durability/recorded_run.h"
#include "support/scenario.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;

// 44 new entries whose titles come in no order (their keys split leaves everywhere and grow the root), five
// edits, one deletion toggled: 50 changes.
std::string fiftyChanges() {
  std::string keys = "1";
  for (int i = 0; i < 44; ++i) {
    const int n = (i * 37) % 101;
    keys += "A FILM OF THE COLLECTION NUMBERED " + std::to_string(n) + "{Down}STAR " + std::to_string(i) +
            "{Down}DIRECTOR " + std::to_string(n % 7) + "{F5}";
  }
  keys += "{Esc}2";
  for (const int entry : {3, 17, 30, 8, 44}) keys += std::to_string(entry) + "{Enter}EDITED " + std::to_string(entry) + "{F5}";
  keys += "12{Enter}{F4}{Esc}";
  return keys;
}

class PowerCut : public ::testing::TestWithParam<int> {
 protected:
  // A catalogue of the level with its three indexes made and switched on.
  void makeCatalogue() {
    directory_.write("KORNIX.KXF", settingsBytes(7, 0, "", 1));
    directory_.write("VIDEOS.DAT", {});
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    control.setLevel(GetParam());
    control.close();
    const CommandResult reindexed = runUtilityCommand({"reindex"});
    ASSERT_EQ(reindexed.status, 0) << reindexed.err;
  }

  WorkingDirectory directory_;
  TemporaryDirectory cutStates_;
};

TEST_P(PowerCut, EverySaveReportedDoneSurvivesAndNoneIsLeftHalfDone) {
  makeCatalogue();
  const PowerCutLog log = recordedKornixRun(directory_.path(), fiftyChanges());
  const int level = GetParam();

  // The catalogue's files each time kornix waited for its user, each checked once.
  const ToldStates told(log, catalogueFilesOf);
  ASSERT_GE(told.size(), 50u);

  const CurrentDirectory inCutStates(cutStates_.path());
  DiskRecorder::quiet(true);
  {
    putFiles(cutStates_.path(), told.last());
    const std::vector<std::string> problems = catalogueProblems(level);
    ASSERT_TRUE(problems.empty()) << "the catalogue at the end" << describe(problems);
    catalog::DataFiles data;
    data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), level, platform::DriveMap{});
    ASSERT_EQ(data.recordCount(), 44u) << "every new entry saved";
  }

  std::size_t states = 0;
  std::size_t played = 0;
  forEachCut(log, CutSampling::fromEnvironment({}), static_cast<std::uint64_t>(level),
             [&](std::size_t position, const std::vector<bool>& kept) {
    const Files& before = told.before(position);
    const Files& after = told.after(position);
    const PutBack cut = playBackCut(log, position, kept, level);
    ++states;
    if (cut.journalPlayedBack) ++played;
    ASSERT_TRUE(cut.problems.empty()) << cut.where << describe(cut.problems);
    ASSERT_TRUE(cut.catalogue == before || cut.catalogue == after)
        << cut.where << ": the catalogue is neither as kornix last told its user nor as it next did";
  });
  DiskRecorder::quiet(false);
  std::cout << catalog::levelName(level) << ": " << log.size() << " calls recorded, " << states
            << " power-cut states checked, " << played << " with a journal played back\n";
  EXPECT_GT(played, 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, PowerCut,
                         ::testing::Values(catalog::CollectorLevel, catalog::AdvancedLevel,
                                           catalog::ProfessionalLevel),
                         [](const auto& level) { return std::string(catalog::levelName(level.param)); });

}  // namespace
}  // namespace kornix::testing
