// Commands of the real kornix-utility under a file size limit (`ulimit -f`): a write past it fails, which the
// command reports in words with exit status 1, every file left as it was, instead of ending by SIGXFSZ.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "catalog/level.h"
#include "utility/edits/index_switch.h"
#include "utility/reindex/reindex.h"
#include "utility_catalog.h"
#include "utility_process.h"

namespace kornix::testing {
namespace {

struct LimitedCommand {
  const char* name;
  std::vector<std::string> command;
  rlim_t extraBytes;  // the limit: the largest file of the directory and this many bytes more; 0 for a fixed 2 KiB
  const char* said;
};

class CommandUnderAFileSizeLimit : public ::testing::TestWithParam<LimitedCommand> {};

TEST_P(CommandUnderAFileSizeLimit, SaysSoExitsWithOneAndLeavesEveryFileAsItWas) {
  WorkingDirectory directory;
  std::vector<StoredEntry> entries;
  for (int i = 0; i < 300; ++i) entries.push_back(entry("Title " + std::to_string(i), "Star", "Director"));
  storeEntries(catalog::AdvancedLevel, entries);
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  {
    std::ofstream csv(directory.path() / "in.csv", std::ios::binary);
    csv << "TITLE,STAR(s),DIRECTOR\r\n";
    for (int i = 0; i < 500; ++i) csv << "New " << i << ",Star,Director\r\n";
  }
  const auto before = directoryBytes(directory);
  std::size_t largest = 0;
  for (const auto& [name, bytes] : before) largest = std::max(largest, bytes.size());
  const LimitedCommand& tested = GetParam();
  const rlim_t limit = tested.extraBytes == 0 ? 2048 : largest + tested.extraBytes;

  const UtilityProcess::Ended ended = runUtility(directory.path(), tested.command, {.fileSizeLimit = limit});
  ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status;
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.err.find(tested.said), std::string::npos) << ended.err;
  EXPECT_EQ(directoryBytes(directory), before) << "no record cut short, no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandUnderAFileSizeLimit,
    ::testing::Values(LimitedCommand{"Import", {"import", "in.csv"}, 2 * catalog::Da2RecordLength,
                                     "the disk is full; nothing was imported, the catalogue is as it was"},
                      LimitedCommand{"Reindex", {"reindex"}, 0, "VIDEOS01.NDX: could not be written: File too large"},
                      LimitedCommand{"Export", {"export", "out.csv"}, 0, "out.csv.new: File too large"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace kornix::testing
