/*
 * Drives the file name and level dialogs from the main menu with scripted keys, then checks both
 * the screen and the bytes stored in the settings and control files. A typed name goes through the
 * name check, is stored in KORNIX.KXF and leads to the opening of that catalogue; a refused one
 * must leave no trace on disk. A chosen level goes into the control file of the catalogue named in
 * the settings. The last cases reach the level dialog after a start that failed, where another
 * catalogue's files must stay as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "menu/file_name_dialog.h"
#include "support/scenario.h"
#include "text/mbf.h"

namespace kornix::testing {
namespace {

class FileNameDialog : public ::testing::Test {
 protected:
  // The name takes 14 characters from offset 4 of the first 22-byte record. It is read from disk
  // at each call, so it shows what the last run stored.
  std::string storedName() { return recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14); }
  WorkingDirectory directory;
};

TEST(CatalogNames, LengthDotsAndDigits) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The limit of eight characters leaves the drive letter and colon out of the count. FILM0 passes
  // where FILM7 fails, because only the digits 1 to 9 are refused.
  for (const Case& c : {Case{"VIDEO", true}, Case{"ABCDEFGH", true}, Case{"ABCDEFGHI", false},
                        Case{"B:ABCDEFGH", true}, Case{"B:ABCDEFGHI", false}, Case{"FILM0", true},
                        Case{"FILM7", false}, Case{"A.B", false}, Case{"my-list", true}, Case{"C\x1b", false},
                        Case{"TAB\tS", false}}) {
    EXPECT_EQ(menu::isValidCatalogName(c.name), c.valid) << c.name;
  }
}

// Every name the start-up would replace or refuse is refused here, with the reason below the message, and
// nothing is stored or created.
TEST_F(FileNameDialog, RefusesWhatTheStartUpWouldReplaceAndSaysWhy) {
  struct Case {
    const char* typed;  // in key script notation
    const char* reason;
  };
  // One reason is shown even where several apply: C:..\BAD has both full stops and a backslash,
  // and the full stop is the one named.
  for (const Case& c : {Case{"-FILMS", "A first character below \"0\" (such as - or #) opens VIDEOS.DAT instead."},
                        Case{"#TAPES", "A first character below \"0\" (such as - or #) opens VIDEOS.DAT instead."},
                        Case{"{#144}T{#144}", "A character above code 128 (such as \x90) opens VIDEO.DAT instead."},
                        Case{"FILM7", "No digit 1 to 9: the index files number themselves there."},
                        Case{"A.B", "No full stop: the extension is always .DAT."},
                        Case{"ABCDEFGHI", "More than 8 characters (10 with a drive letter and colon)."},
                        Case{"C:..\\BAD", "No full stop: the extension is always .DAT."},
                        Case{"C:\\PROC", "Refused: a name with a \\ or / leaves the catalogue's directory."},
                        Case{"A/B", "Refused: a name with a \\ or / leaves the catalogue's directory."},
                        Case{"B:", "A name is needed after the drive letter and colon."}}) {
    const RunResult result = runKornix(std::string("5") + c.typed + "{Enter}");
    EXPECT_EQ(result.waitingText(6, 1, 41), "INVALID FILENAME. ENTER ANOTHER FILENAME.") << c.typed;
    // Only as much of the row as the reason is long is compared, so the blanks behind it do not
    // matter.
    EXPECT_EQ(result.waitingRow(7).substr(0, std::string(c.reason).size()), c.reason) << c.typed;
    EXPECT_EQ(result.waitingText(10, 1, 34), "Enter drive and file name to use: ") << c.typed;
    // A zero byte at the start of the field means that no name has been stored yet.
    EXPECT_EQ(storedName().substr(0, 1), std::string(1, '\0')) << c.typed << ": nothing stored";
  }
  // Looked at once after all the cases, as they share the directory. The settings file and the
  // default catalogue are all that the runs may have made.
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "KORNIX.KXF" || name.starts_with("VIDEOS.")) << name << " was created";
  }
}

TEST_F(FileNameDialog, ATypedNameIsStoredWithItsExtensionAndTheCatalogueOpened) {
  const RunResult result = runKornix("5VIDEO{Enter}");
  // VIDEO.DAT has 9 characters and is filled up with 5 blanks to the 14 of the field. The menu
  // below shows it without the extension.
  EXPECT_EQ(storedName(), "VIDEO.DAT     ");
  EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ VIDEO      ] ");
  EXPECT_TRUE(directory.exists("VIDEO.KXR"));
}

TEST_F(FileNameDialog, ALetterAbove127ReachesLinuxInUtf8AndARawByteCatalogueIsStillOpened) {
  runKornix("5FILM{#128}{Enter}");
  // The settings keep the single byte 0x80, while the file on disk carries the same letter, Ç in
  // the PC character set, in UTF-8.
  EXPECT_EQ(storedName(), "FILM\x80.DAT     ");
  EXPECT_TRUE(directory.exists("FILM\u00C7.DAT"));
  EXPECT_TRUE(directory.exists("FILM\u00C7.KXR"));

  // These files bear the raw byte in their names. They must be found and used, so no second pair
  // with the UTF-8 name may appear beside them.
  directory.write("OLD\x80.DAT", {});
  directory.write("OLD\x80.KXR", std::vector<std::uint8_t>(14, 0));
  runKornix("5OLD{#128}{Enter}");
  EXPECT_FALSE(directory.exists("OLD\u00C7.DAT"));
  EXPECT_FALSE(directory.exists("OLD\u00C7.KXR"));
}

TEST_F(FileNameDialog, EnterAloneKeepsTheCurrentName) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT"));
  const RunResult result = runKornix("5{Enter}");
  EXPECT_EQ(storedName(), "FILMS.DAT     ");
  EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ FILMS      ] ");
  // Enter alone must not fall back to a default name, which would leave a new catalogue behind.
  EXPECT_FALSE(directory.exists("VIDEO.DAT"));
}

TEST_F(FileNameDialog, ADriveAndEightLettersFillTheField) {
  // The relative path works because the fixture's directory is the current one, so this is the
  // same directory that the drive is mapped to.
  std::filesystem::create_directory("b");
  state::Platform platform;
  platform.drives.map('B', (directory.path() / "b").string());
  runKornix("5B:ABCDEFGH{Enter}", std::move(platform));
  // The longest name allowed: 2 + 8 + 4 = 14 characters, which leaves no blank in the field.
  EXPECT_EQ(storedName(), "B:ABCDEFGH.DAT");
}

TEST_F(FileNameDialog, AnInvalidNameIsRefusedAndThePromptRepeatedBelow) {
  const RunResult result = runKornix("5ABCDEFGHI{Enter}");
  EXPECT_EQ(storedName().substr(0, 1), std::string(1, '\0')) << "nothing stored";
  EXPECT_EQ(result.waitingText(1, 1, 24), "Current Filename: VIDEOS");
  EXPECT_EQ(result.waitingText(3, 1, 43), "Enter drive and file name to use: ABCDEFGHI");
  EXPECT_EQ(result.waitingText(5, 1, 19), "SAVING NEW NAME... ");
  EXPECT_EQ(result.waitingText(5, 20, 29), "LENGTH  9  VERIFY ABCDEFGHI  ");
  EXPECT_EQ(result.waitingText(6, 1, 41), "INVALID FILENAME. ENTER ANOTHER FILENAME.");
  // The second round starts seven rows further down, with the heading in row 8 instead of 1 and
  // the prompt in row 10 instead of 3. The refused try stays readable above it.
  EXPECT_EQ(result.waitingText(8, 1, 24), "Current Filename: VIDEOS");
  EXPECT_EQ(result.waitingText(10, 1, 34), "Enter drive and file name to use: ");
}

TEST_F(FileNameDialog, ALongTypedNameStopsAtTheEndOfItsRow) {
  // The prompt takes 34 of the 80 columns, which leaves 46. Of the 50 characters typed, the 26 A
  // and the first 20 B are kept and the last 4 are dropped.
  const std::string typed = std::string(26, 'A') + std::string(24, 'B');  // 50 characters; 46 fit behind the prompt
  const RunResult result = runKornix("5" + typed + "{Enter}");
  EXPECT_EQ(result.waitingRow(3), "Enter drive and file name to use: " + typed.substr(0, 46));
  EXPECT_EQ(result.waitingRow(4), std::string(80, ' ')) << "nothing ran onto the next row";
  EXPECT_EQ(result.waitingText(5, 1, 30), "SAVING NEW NAME... LENGTH  46 ");
  EXPECT_EQ(result.waitingText(1, 1, 24), "Current Filename: VIDEOS") << "nothing scrolled";
  EXPECT_EQ(storedName().substr(0, 1), std::string(1, '\0')) << "nothing stored";
}

TEST_F(FileNameDialog, ANameWithAControlCharacterIsRefused) {
  // After a letter, Esc does not leave the dialog but goes into the name as a character, and the
  // name check then refuses it.
  const RunResult result = runKornix("5C{Esc}{Enter}");
  EXPECT_EQ(storedName().substr(0, 1), std::string(1, '\0')) << "nothing stored";
  EXPECT_EQ(result.waitingText(6, 1, 41), "INVALID FILENAME. ENTER ANOTHER FILENAME.");
  EXPECT_EQ(result.waitingText(10, 1, 34), "Enter drive and file name to use: ");
  // Looks for the escape character itself in the file names, so a file made from the refused name
  // would be found whatever its extension.
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    EXPECT_EQ(entry.path().filename().string().find('\x1b'), std::string::npos) << entry.path();
  }
}

TEST_F(FileNameDialog, EscAndF10GoBackWithTheOldName) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT"));
  // Esc needs Enter after it, while F10 acts at once. Both must end at the menu with the stored
  // name untouched.
  for (const char* keys : {"5{Esc}{Enter}", "5{F10}"}) {
    const RunResult result = runKornix(keys);
    EXPECT_EQ(storedName(), "FILMS.DAT     ") << keys;
    EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ FILMS      ] ") << keys;
  }
}

class LevelDialog : public ::testing::Test {
 protected:
  // The level is the integer at offset 0 of the first 14-byte record.
  int storedLevel() { return recordInteger(directory.read("VIDEOS.KXR"), 14, 1, 0); }
  void storeLevel(int level, double entryCount = 0) {
    std::vector<std::uint8_t> control(14, 0);
    // The level is a two-byte integer with the low byte first, so setting one byte is enough for
    // small values. The entry count follows in bytes 2 to 9 as a double in Microsoft Binary
    // Format.
    control[0] = static_cast<std::uint8_t>(level);
    const auto count = text::toMbfDouble(entryCount);
    std::copy(count.begin(), count.end(), control.begin() + 2);
    directory.write("VIDEOS.KXR", control);
  }
  WorkingDirectory directory;
};

TEST_F(LevelDialog, ShowsTheCurrentLevelAndTheChoices) {
  const RunResult result = runKornix("6");
  EXPECT_EQ(result.waitingText(1, 1, 18), "\x11 SELECT VERSION \x10");
  EXPECT_EQ(result.waitingText(5, 1, 29), "Current version is: COLLECTOR");
  EXPECT_EQ(result.waitingText(7, 1, 14), "F1 - Collector");
  EXPECT_EQ(result.waitingText(9, 1, 13), "F3 - Advanced");
  EXPECT_EQ(result.waitingText(11, 1, 17), "F5 - Professional");
  EXPECT_EQ(result.waitingText(15, 1, 12), "Select One: ");
  // The prompt takes 12 columns, so the cursor waits right behind it.
  EXPECT_EQ(result.waiting.shownCursorColumn(), 13);
}

TEST_F(LevelDialog, AStoredLevelOfSevenIsReportedAsAnError) {
  storeLevel(7);
  const RunResult result = runKornix("6");
  EXPECT_EQ(result.waitingText(5, 1, 57), "Current version is: THERE IS AN ERROR - SELECT A VERSION.");
}

TEST_F(LevelDialog, ChoosingProfessionalKeepsTheEntryCountAndBringsTheFurtherFiles) {
  // F5 must change the level alone. The count of 25 is decoded from the same eight bytes below to
  // show that the rest of the record was kept.
  storeLevel(1, 25);
  const RunResult result = runKornix("6{F5}");
  EXPECT_EQ(storedLevel(), 5);
  const auto control = directory.read("VIDEOS.KXR");
  std::array<std::uint8_t, 8> count{};
  std::copy(control.begin() + 2, control.begin() + 10, count.begin());
  EXPECT_EQ(text::fromMbfDouble(count), 25);
  // The fixture did not write these two files, so the change of level has to create them.
  EXPECT_TRUE(directory.exists("VIDEOS.DA2"));
  EXPECT_TRUE(directory.exists("VIDEOS.DA3"));
  EXPECT_EQ(result.waitingText(15, 28, 28), " <6> Level [ PROFESSIONAL ] ");
}

TEST_F(LevelDialog, AnyOtherKeyLeavesTheLevelAlone) {
  storeLevel(3);
  // The three runs share one control file without resetting it, so a level changed by one of them
  // would show at once.
  for (const char* keys : {"6{Esc}", "6{F10}", "6x"}) {
    const RunResult result = runKornix(keys);
    EXPECT_EQ(storedLevel(), 3) << keys;
    EXPECT_EQ(result.waitingText(15, 28, 28), " <6> Level [ ADVANCED     ] ") << keys;
  }
}

}  // namespace
}  // namespace kornix::testing

namespace kornix::testing {
namespace {

// Another catalogue's files, which nothing in these cases may change.
class LevelDialogAfterAFailedStart : public ::testing::Test {
 protected:
  LevelDialogAfterAFailedStart() {
    std::vector<std::uint8_t> control(14, 0);
    control[0] = 1;
    control[2] = 0x83;  // an entry count of 4
    // Written before any run, so that VIDEOS is a catalogue with known bytes that a wrong write
    // would change.
    directory.write("VIDEOS.KXR", control);
    directory.write("VIDEOS.DAT", std::vector<std::uint8_t>(200, 'v'));
  }
  void expectVideosUnchanged(const std::string& keys) {
    // Builds the same bytes as the constructor; the two must be changed together.
    std::vector<std::uint8_t> control(14, 0);
    control[0] = 1;
    control[2] = 0x83;
    EXPECT_EQ(directory.read("VIDEOS.KXR"), control) << keys;
    EXPECT_EQ(directory.read("VIDEOS.DAT"), std::vector<std::uint8_t>(200, 'v')) << keys;
  }
  WorkingDirectory directory;
};

// The pass that led to the menu stopped before it opened the control file; the dialog opens the one of the
// catalogue now named, and where that cannot be opened the user sees the program's own error screen.
TEST_F(LevelDialogAfterAFailedStart, OpensTheControlFileOfTheNameInForce) {
  struct Case {
    // The keys before F10 answer the screens of the failed start, F10 leads to the menu, and 6
    // with a function key then chooses a level.
    const char* keys;
    std::function<void()> prepare;
    std::string errorCode;  // "" when the level is stored
  };
  // The first name has a digit, which the start refuses, yet its control file can be opened and
  // takes the level. In the second case a directory stands where the settings file belongs. In the
  // third, nothing maps drive B. The last two must end at an error screen.
  const std::vector<Case> cases = {
      {"x{F10}6{F3}", [&] { directory.write("KORNIX.KXF", settingsBytes(7, 0, "TAPES2.DAT")); }, ""},
      {"x{F10}6{F1}", [&] { std::filesystem::create_directory("KORNIX.KXF"); }, "ERROR CODE:  64 "},
      {"xx{F10}6{F3}", [&] { directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT")); },
       "ERROR CODE:  76 "},
  };
  for (const Case& c : cases) {
    c.prepare();
    const RunResult result = runKornix(c.keys);
    if (c.errorCode.empty()) {
      // F3 stores level 3 in TAPES2.KXR, the file of the name in the settings, and the start that
      // follows stops at the digit again.
      EXPECT_EQ(recordInteger(directory.read("TAPES2.KXR"), 14, 1, 0), 3) << c.keys;
      EXPECT_EQ(result.waitingText(7, 1, 38), "Numbers may not be used in a filename.") << "start over";
    } else {
      EXPECT_EQ(result.waitingText(3, 1, 16), c.errorCode) << c.keys;
      EXPECT_EQ(result.waitingText(8, 1, 48), "THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.") << c.keys;
    }
    expectVideosUnchanged(c.keys);
    // remove_all takes away a file and a directory alike. Otherwise the directory of the second
    // case would stand in the way when the third writes its settings.
    std::filesystem::remove_all("KORNIX.KXF");
  }
}

TEST_F(LevelDialogAfterAFailedStart, NeverWritesThePreviousCataloguesControlFile) {
  // Here the name is changed within the run, so VIDEOS was open before it. After B:FILMS fails to
  // open, the level must not go to the control file used until then.
  const RunResult result = runKornix("5B:FILMS{Enter}xx{F10}6{F3}");
  EXPECT_EQ(recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14), "B:FILMS.DAT   ");
  EXPECT_EQ(result.waitingText(3, 1, 16), "ERROR CODE:  76 ") << "B:FILMS.KXR cannot be opened";
  expectVideosUnchanged("");
}

}  // namespace
}  // namespace kornix::testing
