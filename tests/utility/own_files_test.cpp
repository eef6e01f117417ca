#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/level.h"
#include "ndx/tree_check.h"
#include "utility/check/catalog_check.h"
#include "utility/edits/index_switch.h"
#include "utility/reindex/reindex.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;

// A command and the names it gives files of its own beside each index: the rebuild writes the index under a
// temporary name, the import keeps the old one aside.
struct OwnNames {
  std::vector<std::string> command;
  std::string side;
};

void PrintTo(const OwnNames& names, std::ostream* out) { *out << names.command.front(); }

// Links planted at the names of the program's own temporary and side files are never followed: the files they
// point to keep their bytes, and the indexes are files of their own.
class PlantedLinks : public ::testing::TestWithParam<OwnNames> {};

TEST_P(PlantedLinks, AreNeverFollowed) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott"), entry("Brazil", "Pryce", "Gilliam")});
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  std::ofstream(directory.path() / "in.csv", std::ios::binary) << "TITLE,STAR(s),DIRECTOR\r\nCasablanca,Bogart,Curtiz\r\n";
  std::ofstream(directory.path() / "precious", std::ios::binary) << "not an index";
  for (const char* index : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
    for (const char* side : {".new", ".undo", ".kept"}) {
      fs::create_symlink("precious", directory.path() / (std::string(index) + side));
    }
  }

  const CommandResult result = runUtilityCommand(GetParam().command);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(directory.read("precious"), (std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'n', 'd', 'e', 'x'}));
  for (const char* index : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory.path() / index))) << index;
    EXPECT_TRUE(ndx::checkTree(directory.path() / index).sound()) << index;
    EXPECT_FALSE(fs::exists(fs::symlink_status(directory.path() / (std::string(index) + GetParam().side)))) << index;
  }
  EXPECT_TRUE(utility::checkCatalog({}).sound());
}

INSTANTIATE_TEST_SUITE_P(Commands, PlantedLinks,
                         ::testing::Values(OwnNames{{"reindex"}, ".new"}, OwnNames{{"import", "in.csv"}, ".kept"}),
                         [](const auto& tested) { return tested.param.command.front(); });

}  // namespace
}  // namespace kornix::testing
