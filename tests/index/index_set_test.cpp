/*
 * Checks how the names of the three index files follow from the data file's name, and what opening
 * them together gives. The fixture copies ready-made index files into a fresh directory, or leaves
 * one out or damages it, and then asks an IndexSet to reopen. The outcome, the switch handed back
 * and the member handles tell whether the set is open, switched off or unusable. Two further cases
 * start the whole program and read the index state from the menu.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "index/index_set.h"
#include "ndx/bulk_build.h"
#include "support/scenario.h"
#include "terminal/console.h"

namespace kornix::testing {
namespace {

const std::filesystem::path Fixtures = std::filesystem::path(KORNIX_FIXTURE_DIR) / "ndx";

TEST(IndexNames, FollowTheDataFileName) {
  struct Case {
    const char* dataFile;
    std::array<const char*, 3> names;
  };
  // A name is cut to six characters, as VIDEOTAP to VIDEOT, and a name of five gets an X, as TAPES
  // to TAPESX. Then comes the member's number. A drive letter stays in front and is not counted.
  // Blanks drop out, so AB CD gives the shorter ABCDX01.
  for (const Case& c : {
           Case{"VIDEOS.DAT", {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}},
           Case{"TAPES.DAT", {"TAPESX01.NDX", "TAPESX02.NDX", "TAPESX03.NDX"}},
           Case{"B:FILMS.DAT", {"B:FILMSX01.NDX", "B:FILMSX02.NDX", "B:FILMSX03.NDX"}},
           Case{"VIDEOTAP.DAT", {"VIDEOT01.NDX", "VIDEOT02.NDX", "VIDEOT03.NDX"}},
           Case{"VIDEO0.DAT", {"VIDEO001.NDX", "VIDEO002.NDX", "VIDEO003.NDX"}},
           Case{"AB CD.DAT", {"ABCDX01.NDX", "ABCDX02.NDX", "ABCDX03.NDX"}},
           Case{"films.dat", {"FILMSX01.NDX", "FILMSX02.NDX", "FILMSX03.NDX"}},
       }) {
    const index::IndexNames names = index::indexNamesFor(c.dataFile);
    EXPECT_FALSE(names.numberInName) << c.dataFile;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(names.names[k], c.names[k]) << c.dataFile;
  }
  // Digits 1 to 9 before the dot set the flag, while the 0 of VIDEO0 in the table above does not.
  EXPECT_TRUE(index::indexNamesFor("TAPES2.DAT").numberInName);
  EXPECT_TRUE(index::indexNamesFor("A9.DAT").numberInName);
  EXPECT_FALSE(index::indexNamesFor("TAPES.DA2").numberInName) << "digits after the dot are not scanned";
}

class IndexSetOpening : public ::testing::Test {
 protected:
  void install(const std::string& fixture, const std::string& name) {
    std::filesystem::copy_file(Fixtures / fixture, directory.path() / name);
    // The copy takes over the permissions of the fixture, which may be read-only, so write
    // permission is added for the owner.
    std::filesystem::permissions(directory.path() / name, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  // Reopens the set with the switch on and keeps the switch it hands back.
  index::IndexSet::Outcome reopen(int& indexSwitch) {
    const index::IndexSet::Reopened reopened = indexes.reopen("VIDEOS.DAT", indexSwitch);
    indexSwitch = reopened.indexSwitch;
    return reopened.outcome;
  }

  WorkingDirectory directory;
  // Declared before indexes, which is built from it: members are built in the order of declaration
  // and destroyed in reverse.
  platform::DriveMap drives;
  index::IndexSet indexes{drives};
};

TEST_F(IndexSetOpening, AllThreeOpen) {
  for (const char* name : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) install("titles.ndx", name);
  int indexSwitch = 1;
  EXPECT_EQ(reopen(indexSwitch), index::IndexSet::Outcome::Opened);
  EXPECT_EQ(indexSwitch, 1);
  // A handle of 0 means that the member is closed; close() below sets all three back to it.
  for (int k = 1; k <= 3; ++k) EXPECT_NE(indexes.member(k).handle, 0) << k;
  indexes.close();
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(indexes.member(k).handle, 0) << k;
}

TEST_F(IndexSetOpening, NoIndexFilesSwitchTheIndexOff) {
  int indexSwitch = 1;
  EXPECT_EQ(reopen(indexSwitch), index::IndexSet::Outcome::Off);
  // With no files the switch comes back as 0, unlike the case of a damaged file below, where it
  // stays 1.
  EXPECT_EQ(indexSwitch, 0);
  EXPECT_EQ(indexes.indexStatus, 2);
}

TEST_F(IndexSetOpening, AMissingSecondMemberLeavesTheFirstOpenAndTheOthersClosed) {
  install("titles.ndx", "VIDEOS01.NDX");
  install("titles.ndx", "VIDEOS03.NDX");
  int indexSwitch = 1;
  EXPECT_EQ(reopen(indexSwitch), index::IndexSet::Outcome::Off);
  EXPECT_EQ(indexSwitch, 0);
  EXPECT_NE(indexes.member(1).handle, 0);
  EXPECT_EQ(indexes.member(2).handle, 0);
  // The third file is there, but the opening stops at the missing second one and never gets to it.
  EXPECT_EQ(indexes.member(3).handle, 0);
}

TEST_F(IndexSetOpening, ADamagedFirstMemberShowsTheRebuildScreenAndKeepsTheSwitch) {
  // The file exists but holds no index, which must not be taken for a missing one. The two good
  // members have to end up closed as well.
  directory.write("VIDEOS01.NDX", std::vector<std::uint8_t>(1024, 0xEE));
  install("titles.ndx", "VIDEOS02.NDX");
  install("titles.ndx", "VIDEOS03.NDX");
  int indexSwitch = 1;
  EXPECT_EQ(reopen(indexSwitch), index::IndexSet::Outcome::Unusable);
  EXPECT_EQ(indexSwitch, 1);
  EXPECT_EQ(indexes.indexStatus, 120);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(indexes.member(k).handle, 0) << k;
}

TEST_F(IndexSetOpening, FileNamesDifferingInCaseAreFound) {
  // Linux tells upper and lower case apart, so the set has to look for a file whose name matches
  // without regard to case.
  for (const char* name : {"videos01.ndx", "Videos02.Ndx", "VIDEOS03.NDX"}) install("titles.ndx", name);
  int indexSwitch = 1;
  EXPECT_EQ(reopen(indexSwitch), index::IndexSet::Outcome::Opened);
}

TEST_F(IndexSetOpening, AnIndexWithAnotherKeyLengthOpensButRefusesCatalogueKeys) {
  ndx::IndexLayout layout;
  layout.keyLength = 30;
  layout.expression = "TITLE";
  ndx::BulkBuilder builder((directory.path() / "VIDEOS01.NDX").string(), layout);
  // The key has exactly the 30 characters of the layout, so the index itself is sound and only
  // differs from what the catalogue uses.
  ASSERT_EQ(builder.add(std::string(30, 'A'), 1), ndx::status::Ok);
  ASSERT_EQ(builder.finish(), ndx::status::Ok);
  install("titles.ndx", "VIDEOS02.NDX");
  install("titles.ndx", "VIDEOS03.NDX");

  int indexSwitch = 1;
  ASSERT_EQ(reopen(indexSwitch), index::IndexSet::Outcome::Opened);
  const std::string key(index::IndexSet::KeyLength, 'A');
  EXPECT_EQ(indexes.engine().add(indexes.member(1).handle, key, 2), ndx::status::WrongKeyLength);
  // Record 1 is in the index, but under a key of 30 characters. The length is reported before any
  // question of whether the key is found.
  EXPECT_EQ(indexes.engine().remove(indexes.member(1).handle, key, 1), ndx::status::WrongKeyLength);
}

TEST(IndexSetOnStart, TheMenuShowsTheIndexOnWhenAllThreeOpen) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "", 1));
  for (const char* name : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
    std::filesystem::copy_file(Fixtures / "titles.ndx", directory.path() / name);
  }
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(25, 42, 3), "ON ");
  EXPECT_EQ(result.waitingText(25, 33, 15), " INDEX [ ON  ] ");
}

TEST(IndexSetOnStart, WithoutIndexFilesTheMenuShowsTheIndexOff) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "", 1));
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(25, 42, 3), "OFF");
  // The menu shows OFF for this run only, so the index can come on again by itself once the files
  // are back.
  EXPECT_EQ(recordInteger(directory.read("KORNIX.KXF"), 22, 2, 0), 1) << "the stored switch is left alone";
}

}  // namespace
}  // namespace kornix::testing
