#include <gtest/gtest.h>

#include "support/scenario.h"
#include "utility/reindex/reindex.h"

namespace kornix::testing {
namespace {

// The utilities program writes the index files under the names the catalogue program opens, whatever the
// data file name holds that the engine leaves out of a name (blanks) or treats alike (letter case).
TEST(ReindexNames, AreTheNamesTheCatalogueOpens) {
  struct Case {
    const char* dataFile;
    const char* firstIndex;
  };
  for (const Case& c : {Case{"AB CD.DAT", "ABCDX01.NDX"}, Case{"films.dat", "FILMSX01.NDX"}}) {
    WorkingDirectory directory;
    directory.write("KORNIX.KXF", settingsBytes(7, 0, c.dataFile, 1));
    directory.write(c.dataFile, {});
    platform::DriveMap drives;
    const utility::ReindexResult rebuilt = utility::reindexCatalog(drives);
    EXPECT_EQ(rebuilt.indexes[0].fileName, c.firstIndex) << c.dataFile;
    EXPECT_TRUE(directory.exists(c.firstIndex)) << c.dataFile;

    const RunResult result = runKornix("");
    EXPECT_EQ(result.waitingText(25, 33, 15), " INDEX [ ON  ] ") << c.dataFile;
  }
}

}  // namespace
}  // namespace kornix::testing
