// An import with the indexes on keeps each index aside (NAME01.NDX.kept) while it writes the new one in its
// place: cut off, the next command puts the old ones back; the kept files a finished import did not get to
// remove are no obstacle to the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/level.h"
#include "ndx/tree_check.h"
#include "store/catalog_journal.h"
#include "utility/check/catalog_check.h"
#include "utility/edits/index_switch.h"
#include "utility/reindex/reindex.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Indexes{"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"};

class KeptIndexes : public ::testing::Test {
 protected:
  KeptIndexes() {
    storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott"), entry("Brazil", "Pryce", "Gilliam")});
    utility::reindexCatalog({});
    utility::switchIndexes({}, true);
    std::ofstream(directory_.path() / "in.csv", std::ios::binary)
        << "TITLE,STAR(s),DIRECTOR\r\nCasablanca,Bogart,Curtiz\r\n";
  }

  std::vector<std::vector<std::uint8_t>> indexBytes() const {
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const std::string& index : Indexes) bytes.push_back(directory_.read(index));
    return bytes;
  }

  WorkingDirectory directory_;
};

TEST_F(KeptIndexes, OfAnImportCutOffArePutBackByTheNextCommand) {
  const auto before = indexBytes();
  {
    store::RollbackJournal journal =
        store::beginCatalogChange(catalog::deriveCatalogNames("VIDEOS.DAT"), {}, Indexes);
    journal.keepOriginals(Indexes);
    for (const std::string& index : Indexes) directory_.write(index, {'h', 'a', 'l', 'f'});
  }  // cut off: the journal stays
  ASSERT_TRUE(directory_.exists("VIDEOS01.NDX.kept"));

  const CommandResult result = runUtilityCommand({"check"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.err.find("a change of the catalogue that did not finish was undone"), std::string::npos)
      << result.err;
  EXPECT_EQ(indexBytes(), before);
  for (const std::string& index : Indexes) EXPECT_FALSE(directory_.exists(index + ".kept")) << index;
}

TEST_F(KeptIndexes, LeftByAFinishedImportAreNoObstacleToTheNext) {
  for (const std::string& index : Indexes) {
    std::ofstream(directory_.path() / (index + ".kept"), std::ios::binary) << "an index of an import done before";
  }
  const CommandResult result = runUtilityCommand({"import", "in.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const std::string& index : Indexes) {
    EXPECT_FALSE(directory_.exists(index + ".kept")) << index;
    EXPECT_TRUE(ndx::checkTree(directory_.path() / index).sound()) << index;
  }
  EXPECT_TRUE(utility::checkCatalog({}).sound());
}

}  // namespace
}  // namespace kornix::testing
