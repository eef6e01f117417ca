/*
 * Runs the utility's menu on scripted keys in a temporary directory and checks the screen shown
 * when the keys ran out, the exit status, the programs chained to and the files left behind. Each
 * runMenu starts a new menu, so one run affects the next only through files such as the settings
 * and the catalogue. Within a script, a digit picks a menu item and the keys after it answer that
 * item's prompts. Screen rows and columns count from 1.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "catalog/level.h"
#include "platform/file_lock.h"
#include "state/settings_file.h"
#include "support/scenario.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// There is no settings file and so no launch marker, which is why nothing is chained to at the
// end. The empty directory shows that merely opening the menu does not create a settings file.
TEST(UtilityMenu, StartedOnItsOwnShowsItsMenuAndEndsWithoutTouchingAnything) {
  WorkingDirectory directory;
  const MenuRun run = runMenu("");
  // The title bar is 21 + 37 + 21 = 79 cells, B2 being the shaded block of code page 437.
  EXPECT_EQ(run.row(1).substr(0, 79), std::string(21, '\xB2') + "  L I B R A R Y   U T I L I T I E S  " + std::string(21, '\xB2'));
  EXPECT_EQ(run.text(5, 28, 25), " <1> Rebuild The Indexes ");
  EXPECT_EQ(run.text(15, 28, 28), " <6> Import From A CSV File ");
  EXPECT_EQ(run.text(25, 33, 15), " INDEX [ OFF ] ");
  EXPECT_EQ(run.text(25, 69, 12), " F10 - DOS  ");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.chained.empty());
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// The settings carry the launch marker, but the lock on VIDEOS.DAT is taken by someone else. The
// menu must then give up with status 1, without clearing the marker and without chaining back.
TEST(UtilityMenu, StartedOnItsOwnWhileAnotherProgramHoldsTheCatalogueChangesNothing) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "", 0, state::SettingsFile::LaunchedFromMenu));
  directory.write("VIDEOS.DAT", std::vector<std::uint8_t>(200, ' '));
  const auto other = platform::FileLock::take(directory.file("VIDEOS.DAT"));
  ASSERT_TRUE(other.has_value());
  const auto settings = directory.read("KORNIX.KXF");

  // Key 1 would rebuild the indexes if the menu were reached, so the missing VIDEOS01.NDX shows
  // that it was not.
  const MenuRun run = runMenu("1");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.chained.empty());
  EXPECT_EQ(directory.read("KORNIX.KXF"), settings) << "the launch marker is the holder's";
  EXPECT_FALSE(directory.exists("VIDEOS01.NDX"));
}

TEST(UtilityMenu, StartedFromTheCatalogueMenuClearsTheMarkerAndGoesBackOnEsc) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(15, 1, "", 0, state::SettingsFile::LaunchedFromMenu));
  MenuRun run = runMenu("{dump}{Esc}");
  EXPECT_EQ(run.chained, std::vector<std::string>{"kornix"});
  EXPECT_EQ(storedLaunchMarker(directory), 0);

  // The first run cleared the marker, so it has to be stored again before the second.
  directory.write("KORNIX.KXF", settingsBytes(15, 1, "", 0, state::SettingsFile::LaunchedFromMenu));
  run = runMenu("");
  EXPECT_EQ(run.chained, std::vector<std::string>{"kornix"}) << "keys running out leave as Esc does";
  EXPECT_EQ(run.text(25, 69, 12), " F10 - MENU ");
  // The attribute is background times 16 plus foreground: blue 1 and white 15 give 1F. The
  // highlighted item has background 7 and foreground 1, which gives 71.
  EXPECT_EQ(run.waiting->shownCell(7, 28).attribute, 0x1F) << "the settings' white on blue";
  EXPECT_EQ(run.waiting->shownCell(5, 28).attribute, 0x71) << "item 1 highlighted in inverse colours";
}

TEST(UtilityMenu, ShowsTheStoredColoursCorrectedAsTheCatalogueProgramCorrectsThem) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(40, 3));
  const MenuRun run = runMenu("");
  // The stored foreground 40 lies outside 0 to 15 and is shown as 7; with background 3 that makes
  // 37.
  EXPECT_EQ(run.waiting->shownCell(7, 28).attribute, 0x37) << "grey on cyan";
}

TEST(UtilityMenu, RebuildThenSwitchOnShowsTheIndexOn) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott"), entry("Brazil", "", "Gilliam")});
  MenuRun run = runMenu("1");
  // Two entries but one key: Brazil has no stars, and blank keys are left out.
  EXPECT_TRUE(run.shows("   VIDEOS02.NDX            1 keys")) << run.row(8);
  EXPECT_TRUE(run.shows("They are off: item 2 switches them on."));

  // The x only dismisses the result page of item 1, so that the 2 reaches the menu.
  run = runMenu("1x2");
  EXPECT_EQ(run.text(25, 33, 15), " INDEX [ ON  ] ");
  EXPECT_EQ(run.text(19, 48, 21), " THE INDEX IS NOW ON ");
  EXPECT_EQ(storedIndexSwitch(directory), 1);

  // A new menu starts on item 1 again and finds the switch on in the settings file, so this turns
  // it off.
  run = runMenu("{Down}{Enter}");
  EXPECT_EQ(run.text(25, 33, 15), " INDEX [ OFF ] ") << "Enter on item 2 switches them off again";
}

TEST(UtilityMenu, SwitchingOnWithoutIndexesSaysWhy) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  const MenuRun run = runMenu("2");
  EXPECT_TRUE(run.shows("the indexes cannot be switched on: VIDEOS01.NDX is missing;")) << run.row(4);
  EXPECT_TRUE(run.shows("Push any key for menu... "));
}

TEST(UtilityMenu, EscLeavesAPromptAtOnce) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {});
  const MenuRun run = runMenu("3{Esc}");
  EXPECT_EQ(run.text(5, 28, 25), " <1> Rebuild The Indexes ") << "back in the menu";
}

TEST(UtilityMenu, RenamesALabel) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {});
  // Item 3, label 4, then the new name. The name is stored in record 9 of VIDEOS.KXR, whose
  // records are 14 bytes long.
  MenuRun run = runMenu("34{Enter}MEDIA{Enter}");
  EXPECT_EQ(run.text(7, 10, 40), " 4   MEDIA       (default OTHER)        ");
  EXPECT_EQ(recordText(directory.read("VIDEOS.KXR"), 14, 9, 0, 5), "MEDIA");

  run = runMenu("34{Enter}MEDIUM{Enter}");
  EXPECT_TRUE(run.shows("label 4 holds at most 5 characters, the name has 6"));
  // An empty name brings the default back.
  run = runMenu("34{Enter}{Enter}");
  EXPECT_EQ(run.text(7, 10, 40), " 4   OTHER       (default OTHER)        ");
}

TEST(UtilityMenu, ChecksTheCatalogue) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  const MenuRun run = runMenu("4");
  // No index was built, so the check counts none and does not report that as a problem.
  EXPECT_TRUE(run.shows("1 records and 0 index files checked."));
  EXPECT_TRUE(run.shows("No problems found."));
}

TEST(UtilityMenu, ExportsAndImports) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  MenuRun run = runMenu("5{Enter}");
  EXPECT_TRUE(run.shows("1 entry exported to VIDEOS.CSV.")) << run.row(5);
  EXPECT_TRUE(directory.exists("VIDEOS.CSV"));

  // Enter alone takes the offered name VIDEOS.CSV, which now exists, so the keys run out at the
  // question.
  run = runMenu("5{Enter}");
  EXPECT_TRUE(run.shows("VIDEOS.CSV is there already. Replace it (Y/N)? "));
  // A single byte stands in for the export, so a kept file can be told from a replaced one.
  directory.write("VIDEOS.CSV", {'x'});
  runMenu("5{Enter}n");
  EXPECT_EQ(directory.read("VIDEOS.CSV"), std::vector<std::uint8_t>{'x'}) << "kept";
  runMenu("5{Enter}y");
  EXPECT_GT(directory.read("VIDEOS.CSV").size(), 1u) << "replaced";

  // The exported row says entry 1, but import adds it as a new entry with the next number.
  run = runMenu("6VIDEOS.CSV{Enter}");
  EXPECT_TRUE(run.shows("1 entry imported from VIDEOS.CSV, numbered 2.")) << run.row(5);
  run = runMenu("6NONE.CSV{Enter}");
  EXPECT_TRUE(run.shows("NONE.CSV: the file is not there")) << run.row(4) << run.row(5);
}

}  // namespace
}  // namespace kornix::testing
