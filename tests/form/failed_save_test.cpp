#include <gtest/gtest.h>

#include "form/form_catalog.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;

TEST(FailedSave, ANewEntryThatCannotBeWrittenLeavesTheCatalogueAsItWas) {
  WorkingDirectory directory;
  writeControl(3, 0);
  RunResult result;
  {
    const FileSizeLimit limit(900);  // two DA2 records fit, the third does not
    result = runKornix("1One{F5}Two{F5}Three{F5}");
  }
  EXPECT_EQ(result.waitingText(1, 2, 18), "Your disk is full.");
  EXPECT_NE(result.waitingPicture(1, 25).find("Push any key to start over..."), std::string::npos);

  EXPECT_EQ(directory.read("VIDEOS.DAT").size(), 400u);
  EXPECT_EQ(directory.read("VIDEOS.DA2").size(), 680u) << "no part of the third record is left behind";
  const catalog::CatalogRecord second = readEntry(2);
  EXPECT_EQ(second.field(Field::Title), padded("Two"));
  EXPECT_EQ(second.nextEntry(), 2) << "the entry written last does not point to the entry that failed";
  EXPECT_EQ(readControl().lastEntry, 2);
}

}  // namespace
}  // namespace kornix::testing
