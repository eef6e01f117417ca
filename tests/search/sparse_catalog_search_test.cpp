#include <gtest/gtest.h>

#include "catalog/entry_number.h"
#include "form/form_catalog.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/scenario.h"
#include "support/sparse_file.h"

namespace kornix::testing {
namespace {

using catalog::Field;
using catalog::HighestEntryNumber;

constexpr double LargestCount = 4'294'967'295.0;

// Three entries, and a control file that counts billions of them.
class SparseCatalogueSearch : public ::testing::Test {
 protected:
  SparseCatalogueSearch() {
    for (const char* title : {"NIGHT TRAIN", "METROPOLIS", "NIGHTFALL"}) catalog.add({{Field::Title, title}});
    catalog.write();
    writeControl(1, LargestCount);
  }

  WorkingDirectory directory;
  TestCatalog catalog{1};
};

// A data file of billions of records, nearly all of them in holes: the search reads what the file holds, up to
// the highest entry number.
TEST_F(SparseCatalogueSearch, TheSearchPassesOverTheHolesOfTheDataFile) {
  lengthenSparsely("VIDEOS.DAT", static_cast<std::uint64_t>(LargestCount), catalog::DatRecordLength);
  writeEntry(1, HighestEntryNumber, {{Field::Title, "NIGHT AT THE END"}});
  writeEntry(1, static_cast<std::uint32_t>(LargestCount), {{Field::Title, "NIGHT BEHIND THE END"}});

  const RunResult result = runKornix("3NIGHT{F6}{dump}{F1}{dump}{F1}{dump}{F1}{dump}");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 1).substr(59, 18), " ENTRY:          1");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 1).substr(59, 18), " ENTRY:          3");
  EXPECT_EQ(dumpRow(result.dumps.at(2), 1).substr(59, 18), " ENTRY: 16,777,216");
  EXPECT_EQ(dumpRow(result.dumps.at(2), 4).substr(7, 16), "NIGHT AT THE END");
  EXPECT_EQ(dumpRow(result.dumps.at(3), 18).substr(47, 22), "NO OTHER MATCHES FOUND");
}

TEST_F(SparseCatalogueSearch, TheRangeListingTakesNoNumberBehindTheDataFilesEnd) {
  const RunResult result = runKornix("3{F3}1{Enter}4{Enter}");
  EXPECT_EQ(result.waitingText(23, 48, 27), "THERE ARE ONLY  3  ENTRIES.");
  EXPECT_EQ(result.waitingText(22, 48, 21), "Entry # to end with: ");
}

}  // namespace
}  // namespace kornix::testing
