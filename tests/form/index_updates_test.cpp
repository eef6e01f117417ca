/*
 * Plays scripted keystrokes through the program in a working directory, then reads the three index
 * files to see what saving an entry did to them. Index 1 holds TITLE, index 2 STAR(s) and index 3
 * DIRECTOR, each key padded and paired with its entry number. Files outlive a run, so a second
 * runKornix goes on from what the first one saved. The last tests make the index step fail and
 * show that the catalogue record is written all the same.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "form/form_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;
using Keys = std::vector<std::pair<std::string, std::int32_t>>;

class IndexUpdates : public ::testing::Test {
 protected:
  WorkingDirectory directory;
};

TEST_F(IndexUpdates, ANewEntryAddsItsKeysAndSkipsABlankOne) {
  makeIndexes();
  runKornix("1Title{Down}{Down}Director{F5}{Down}  Two blanks first{F5}");
  EXPECT_EQ(indexEntries(1), (Keys{{padded("Title"), 1}}));
  EXPECT_EQ(indexEntries(2), (Keys{{padded("  Two blanks first"), 2}})) << "only an all-blank key is skipped";
  EXPECT_EQ(indexEntries(3), (Keys{{padded("Director"), 1}}));
}

// In "22{Enter}" the first 2 is the menu choice for editing and the second is the entry number.
// The expected keys stand in key order, so NEW of entry 2 comes before S1 of entry 1.
TEST_F(IndexUpdates, AnEditReplacesTheOldKeysByTheSavedOnes) {
  makeIndexes();
  runKornix("1T1{Down}S1{Down}D1{F5}T2{Down}S2{Down}D2{F5}{Esc}");
  const RunResult result = runKornix("22{Enter}{Down}NEW{F5}");
  EXPECT_EQ(indexEntries(1), (Keys{{padded("T1"), 1}, {padded("T2"), 2}}));
  EXPECT_EQ(indexEntries(2), (Keys{{padded("NEW"), 2}, {padded("S1"), 1}}));
  EXPECT_EQ(indexEntries(3), (Keys{{padded("D1"), 1}, {padded("D2"), 2}}));
  EXPECT_EQ(result.waitingText(6, 1, 28), "ENTER ENTRY NUMBER TO EDIT: ");
}

TEST_F(IndexUpdates, AKeyMissingFromOneIndexStillLetsTheOthersBeReplaced) {
  makeIndexes();
  runKornix("1{Down}OLD STAR{Down}OLD DIRECTOR{F5}{Esc}");  // a blank TITLE is never added
  ASSERT_EQ(indexEntries(1), Keys{});

  const RunResult result = runKornix("21{Enter}{Down}NEW STAR{Down}NEW DIRECTOR{F5}");
  EXPECT_EQ(indexEntries(1), Keys{});
  EXPECT_EQ(indexEntries(2), (Keys{{padded("NEW STAR"), 1}})) << "the old STAR(s) key is gone";
  EXPECT_EQ(indexEntries(3), (Keys{{padded("NEW DIRECTOR"), 1}}));
  EXPECT_EQ(result.waitingText(6, 1, 28), "ENTER ENTRY NUMBER TO EDIT: ") << "quietly, back at the prompt";
}

TEST_F(IndexUpdates, WithTheIndexSwitchOffNothingChanges) {
  makeIndexes();
  // The last argument is the stored index switch, here 0; the index files exist but must stay
  // empty.
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "", 0));
  runKornix("1Title{F5}{Esc}");
  runKornix("21{Enter}Changed{F5}");
  for (int member = 1; member <= 3; ++member) EXPECT_EQ(indexEntries(member), Keys{}) << member;
}

TEST_F(IndexUpdates, AClosedIndexBringsBothMessagesAndTheProgramStartsOver) {
  makeIndexes();
  writeControl(1, 1);
  writeEntry(1, 1, {{Field::Title, "OLD"}});
  // The stream is a temporary that closes at the end of this statement, so the unusable bytes are
  // on disk before the program starts.
  std::ofstream("VIDEOS01.NDX", std::ios::trunc) << std::string(1024, 'x');

  // The leading x answers the screen that unusable indexes bring at the start. Each later run
  // plays the script again with one more key and so stops one screen further on.
  RunResult result = runKornix("x21{Enter}NEW{F5}");
  EXPECT_EQ(result.waitingPicture(19, 22),
            "7270 - INDEXING PROBLEM - CAN NOT DELETE EXISTING INDEX ENTRY.\n"
            "INDEXING ERROR CODE  104\n"
            "\n"
            "Push any key to complete catalog changes...\n");
  EXPECT_EQ(readEntry(1).field(Field::Title), padded("NEW")) << "the entry is saved before the indexes";

  result = runKornix("x21{Enter}NEW{F5}x");
  EXPECT_EQ(result.waitingPicture(1, 5),
            "7470 - INDEXING PROBLEM - ENTRY WAS SAVED IN CATALOG, BUT NOT IN INDEX.\n"
            "\n"
            "INDEXING ERROR CODE  104\n"
            "\n"
            "Push any key for menu...\n");
  result = runKornix("x21{Enter}NEW{F5}xx");
  EXPECT_NE(result.waitingPicture(1, 25).find("CAN'T USE and/or FIND THE INDEXES"), std::string::npos)
      << "the program starts over and opens the indexes again";
}

TEST_F(IndexUpdates, AKeyAlreadyInAUniqueIndexIsRefused) {
  makeIndexes(true);
  // Both entries are saved as records, but the second key is turned away, so the index still leads
  // to entry 1 only.
  const RunResult result = runKornix("1Same{F5}Same{F5}");
  EXPECT_EQ(result.waitingText(3, 1, 25), "INDEXING ERROR CODE  124 ");
  EXPECT_EQ(readEntry(2).field(Field::Title), padded("Same"));
  EXPECT_EQ(indexEntries(1), (Keys{{padded("Same"), 1}}));
}

}  // namespace
}  // namespace kornix::testing
