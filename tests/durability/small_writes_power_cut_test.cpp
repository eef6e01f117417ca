// Power cuts during the small writes outside a save: the level chosen in its dialog, the entry count written on
// leaving the new-entry form, the colours toggled in the menu's settings file. Each run is recorded as the
// saves' are (durability/power_cut_test.cpp), and every state a power cut may leave is put in a directory of its
// own and the catalogue recovered as kornix recovers it: each must hold, in every file, exactly what kornix
// had told its user when the power went or what it was about to tell, and no journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/catalog_record.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "catalog/level.h"
#include "durability/catalog_state.h"
#include "durability/cut_sampling.h"
#include "durability/disk_recorder.h"
#include "durability/power_cut.h"
#include "durability/recorded_run.h"
#include "state/settings_file.h"
#include "store/catalog_journal.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;

// A catalogue of the level whose data file holds `entries` entries in use, its control file counting `counted`.
void makeCatalogue(int level, std::uint32_t entries, std::uint32_t counted) {
  catalog::ControlFile control;
  control.open("VIDEOS.KXR");
  control.setLevel(level);
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), level, platform::DriveMap{});
  catalog::EntryNumber last = control.lastEntry();
  for (std::uint32_t entry = 1; entry <= entries; ++entry) {
    catalog::CatalogRecord record;
    record.setField(catalog::Field::Title, "TAPE " + std::to_string(entry));
    data.writeNew(entry, record, control, last);
  }
  control.setEntryCount(counted);
}

// A file missing counts as an empty one: kornix creates the catalogue's files empty when it opens them.
Files withoutEmptyFiles(const Files& files) {
  Files kept;
  for (const auto& [name, bytes] : files) {
    if (!bytes.empty()) kept[name] = bytes;
  }
  return kept;
}

struct SmallWrite {
  const char* name;
  int level;
  std::uint32_t entries;
  std::uint32_t counted;
  std::string keys;
  bool throughTheJournal;
  // What the run leaves in its files, to show that it wrote what it is about.
  std::function<void(const TemporaryDirectory&)> checkWritten;
};

void PrintTo(const SmallWrite& write, std::ostream* out) { *out << write.name; }

class SmallWritePowerCut : public ::testing::TestWithParam<SmallWrite> {
 protected:
  WorkingDirectory directory_;
  TemporaryDirectory cutStates_;
};

TEST_P(SmallWritePowerCut, LeavesEveryFileAsKornixLastToldItsUserOrAsItNextDid) {
  const SmallWrite& write = GetParam();
  directory_.write("KORNIX.KXF", settingsBytes(7, 0));
  makeCatalogue(write.level, write.entries, write.counted);
  const PowerCutLog log = recordedKornixRun(directory_.path(), write.keys);
  write.checkWritten(directory_);
  const ToldStates told(log, withoutEmptyFiles);

  const CurrentDirectory inCutStates(cutStates_.path());
  const std::vector<std::string> indexFiles(CatalogueFiles.begin() + 4, CatalogueFiles.end());
  std::size_t states = 0;
  std::size_t played = 0;
  DiskRecorder::quiet(true);
  const auto cut = [&](std::size_t position, const std::vector<bool>& kept) {
    putFiles(cutStates_.path(), log.cutState(position, kept));
    const auto recovered =
        store::putBackLeftoverChange(catalog::deriveCatalogNames("VIDEOS.DAT"), platform::DriveMap{}, indexFiles);
    const Files files = filesIn(cutStates_.path());
    ++states;
    if (recovered.found == store::RollbackJournal::Found::PutBack) ++played;
    const std::string where = "a power cut after call " + std::to_string(position) + " of " +
                              std::to_string(log.size()) + ", " + std::to_string(kept.size()) + " calls not synced";
    ASSERT_FALSE(files.contains(JournalFile)) << where;
    const Files left = withoutEmptyFiles(files);
    ASSERT_TRUE(left == told.before(position) || left == told.after(position))
        << where << ": the files are neither as kornix last told its user nor as it next did";
  };
  forEachCut(log, CutSampling::fromEnvironment({.stride = 1}), 7, cut);
  DiskRecorder::quiet(false);
  std::cout << write.name << ": " << log.size() << " calls recorded, " << states << " power-cut states checked, "
            << played << " with a journal played back\n";
  if (write.throughTheJournal) {
    EXPECT_GT(played, 0u) << "the write goes through the catalogue's journal";
  }
}

catalog::ControlFile controlFile() {
  catalog::ControlFile control;
  control.open("VIDEOS.KXR");
  return control;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SmallWritePowerCut,
    ::testing::Values(
        // The menu's item 6, then F5: PROFESSIONAL.
        SmallWrite{"LevelDialog", catalog::CollectorLevel, 2, 2, "6{F5}{Esc}", true,
                   [](const TemporaryDirectory&) { EXPECT_EQ(controlFile().level(), catalog::ProfessionalLevel); }},
        // The new-entry form passes over the entries in use beyond the count and counts them when it is left.
        SmallWrite{"EntryCountOnLeavingTheForm", catalog::AdvancedLevel, 3, 1, "1{Esc}{Esc}", true,
                   [](const TemporaryDirectory&) { EXPECT_EQ(controlFile().entryCount(), 3u); }},
        // F1 in the menu toggles the colours, three times: bright in the end.
        SmallWrite{"SettingsFileColours", catalog::CollectorLevel, 1, 1, "{F1}{F1}{F1}{Esc}", false,
                   [](const TemporaryDirectory& directory) {
                     const std::vector<std::uint8_t> settings = directory.read(state::SettingsFile::FileName);
                     EXPECT_EQ(recordInteger(settings, state::SettingsFile::RecordLength, 1, 0), 15);
                     EXPECT_EQ(recordInteger(settings, state::SettingsFile::RecordLength, 1, 2), 1);
                   }}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace kornix::testing
