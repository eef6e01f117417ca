#include <gtest/gtest.h>

#include <fstream>

#include "catalog/level.h"
#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"
#include "ndx/tree_check.h"
#include "support/scenario.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

using ndx::testing::paddedKey;

// The catalogue program makes the catalogue (its files, level ADVANCED through the level dialog); its entries
// come in through the import, placed and linked as the new-entry form places them; kornix-utility reindex
// rebuilds the indexes; the catalogue program opens them, and they list in key order for every reader.
TEST(KornixCatalogue, RebuiltIndexesOpenInTheCatalogueAndListInOrderForEveryReader) {
  WorkingDirectory directory;
  runKornix("6{F3}");
  ASSERT_TRUE(directory.exists("VIDEOS.DA2")) << "the level dialog made the catalogue ADVANCED";
  std::ofstream(directory.path() / "films.csv", std::ios::binary)
      << "TITLE,STAR(s),DIRECTOR,STATUS\r\n"
         "Zulu,Michael Caine,Cy Endfield,2\r\n"
         "alien,Sigourney Weaver,Ridley Scott,2\r\n"
         "Alien,Sigourney Weaver,Ridley Scott,9\r\n"
         "Am\xC3\xA9lie,Audrey Tautou,,2\r\n"
         "Brazil,,Terry Gilliam,2\r\n";
  ASSERT_EQ(runUtilityCommand({"import", "films.csv"}).status, 0);
  const CommandResult rebuilt = runUtilityCommand({"reindex"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  EXPECT_EQ(rebuilt.out, "VIDEOS01.NDX: 5 keys\nVIDEOS02.NDX: 4 keys\nVIDEOS03.NDX: 4 keys\n");
  ASSERT_EQ(runUtilityCommand({"index", "on"}).status, 0);

  const RunResult kornix = runKornix("");
  EXPECT_EQ(kornix.waitingText(25, 33, 15), " INDEX [ ON  ] ");
  EXPECT_EQ(kornix.waitingText(5, 28, 22), " <1> Make New Entries ") << "no complaint about the indexes";

  ndx::IndexEngine engine;
  int handle = 0;
  ASSERT_EQ(engine.open("VIDEOS01", handle), ndx::status::Ok);
  std::vector<ndx::IndexEntry> listed;
  ndx::IndexEntry step;
  for (int mode = ndx::stepmode::First; engine.step(handle, step.key, step.record, mode) == ndx::status::Ok;
       mode = ndx::stepmode::Next) {
    listed.push_back(step);
  }
  EXPECT_EQ(listed, (std::vector<ndx::IndexEntry>{{paddedKey("Alien"), 3},
                                                  {paddedKey("Am\x82lie"), 4},
                                                  {paddedKey("Brazil"), 5},
                                                  {paddedKey("Zulu"), 1},
                                                  {paddedKey("alien"), 2}}));

  for (const char* file : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
    const ndx::TreeCheck tree = ndx::checkTree(directory.path() / file);
    EXPECT_TRUE(tree.sound()) << file;
    if (!ndx::testing::perlReaderAvailable()) continue;
    bool failed = false;
    EXPECT_EQ(ndx::testing::readWithPerl(directory.path() / file, failed), tree.entries) << file;
    EXPECT_FALSE(failed) << file;
  }
}

}  // namespace
}  // namespace kornix::testing
