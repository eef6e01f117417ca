// Failures after the commit point. Once a change's journal is removed the change is done: the flush of the
// directory that follows the removal failing (made to fail here through the recorder's C library calls) is a
// warning at most, never a failure or a put-back, and the change stays.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "catalog/catalog_names.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "catalog/level.h"
#include "durability/disk_recorder.h"
#include "support/scenario.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {
namespace {

bool shows(const terminal::Screen& screen, const std::string& text) {
  for (int row = 1; row <= terminal::Screen::Rows; ++row) {
    if (screen.shownRow(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string titleOf(catalog::EntryNumber entry) {
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::CollectorLevel, platform::DriveMap{});
  return entry > data.recordCount() ? "" : data.read(entry).field(catalog::Field::Title).substr(0, 6);
}

class CommitPoint : public ::testing::Test {
 protected:
  CommitPoint() {
    directory_.write("KORNIX.KXF", settingsBytes(7, 0, "", 0));
    storeEntries(catalog::CollectorLevel, {entry("ALIEN", "Weaver", "Scott")});
    std::ofstream(directory_.path() / "in.csv", std::ios::binary) << "TITLE\r\nBRAZIL\r\nCASABLANCA\r\n";
    DiskRecorder::failDirectoryFlushesAfterRemoving("VIDEOS.KXJ", EIO);
  }
  ~CommitPoint() override { DiskRecorder::failDirectoryFlushesAfterRemoving(""); }

  // Opened again afterwards, with flushes working: nothing to put back, the change there.
  void expectTheChangeStays() {
    DiskRecorder::failDirectoryFlushesAfterRemoving("");
    EXPECT_FALSE(directory_.exists("VIDEOS.KXJ"));
    const CommandResult checked = runUtilityCommand({"check"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.err, "");
  }

  WorkingDirectory directory_;
};

TEST_F(CommitPoint, ImportIsReportedDoneWithAWarningAndStays) {
  const CommandResult imported = runUtilityCommand({"import", "in.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("2 entries imported from in.csv, numbered 2 to 3. The import is done, but its "
                              "directory could not be flushed (.: Input/output error): a power cut before the "
                              "system writes it out could still undo it."),
            std::string::npos)
      << imported.out;
  EXPECT_EQ(imported.out.find("put back"), std::string::npos) << imported.out;
  expectTheChangeStays();
  EXPECT_EQ(titleOf(2), "BRAZIL");
  EXPECT_EQ(titleOf(3), "CASABL");
}

TEST_F(CommitPoint, RenamedLabelIsReportedDoneWithAWarningAndStays) {
  const CommandResult renamed = runUtilityCommand({"labels", "2", "GUESTS"});
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(renamed.err, "");
  EXPECT_EQ(renamed.out,
            "Label 2 is now \"GUESTS    \".\nThe change is done, but its directory could not be flushed "
            "(.: Input/output error): a power cut before the system writes it out could still undo it.\n");
  expectTheChangeStays();
  catalog::ControlFile control;
  control.open("VIDEOS.KXR");
  EXPECT_EQ(control.labels().label(2), "GUESTS    ");
}

TEST_F(CommitPoint, SaveInTheFormIsDoneWithNoErrorScreen) {
  const RunResult run = runKornix("1BRAZIL{F5}");
  EXPECT_FALSE(shows(run.waiting, "ERROR")) << run.waitingRow(8);
  EXPECT_FALSE(shows(run.waiting, "DISK")) << run.waitingRow(8);
  expectTheChangeStays();
  EXPECT_EQ(titleOf(2), "BRAZIL");
}

}  // namespace
}  // namespace kornix::testing
