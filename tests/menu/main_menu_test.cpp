/*
 * Runs the program on scripted keys and checks its main menu through the screen and the files it
 * leaves. A test may first write KORNIX.KXF, then calls runKornix and looks at the screen as it
 * stood waiting for input, at the final screen, at the programs chained to, or at the file's
 * bytes. Each run is a new start of the program, so the highlight begins at item 1 again, while
 * files stay for the next run in the same test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/platform_error.h"
#include "state/settings_file.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

// An attribute is background times 16 plus foreground: 0x07 is grey on black, and 0x70 has the two
// swapped.
constexpr std::uint8_t Normal = 0x07;
constexpr std::uint8_t Inverse = 0x70;
// Byte B2 is the dark shade of code page 437; 16 of them on either side of 47 characters fill
// columns 1 to 79.
const std::string Title = std::string(16, '\xB2') + "  F O R   F I L M   &   V I D E O   T A P E S  " +
                          std::string(16, '\xB2');
const std::string Finished = "F O R   F I L M   &   V I D E O   T A P E S   Finished";

struct MenuItem {
  int row;
  std::string text;
};
// The texts start at column 28 with a blank that belongs to the highlighted bar, which is why the
// tests read an item's attribute there. Item n stands on row 3 + 2n.
const std::vector<MenuItem> DefaultItems = {
    {5, " <1> Make New Entries "},
    {7, " <2> Edit An Existing Entry "},
    {9, " <3> Search / Printed Reports "},
    {11, " <4> Utilities "},
    {13, " <5> File Name [ VIDEOS     ] "},
    {15, " <6> Level [ COLLECTOR    ] "},
};

class MainMenu : public ::testing::Test {
 protected:
  // gtest builds the fixture anew for each test, so no test sees the files of another.
  WorkingDirectory directory;
};

TEST_F(MainMenu, FirstStartInAnEmptyDirectoryShowsTheWholeMenuAndCreatesTheFiles) {
  const RunResult result = runKornix("");

  EXPECT_EQ(result.waiting.shownPage(), 1);
  EXPECT_EQ(result.waitingText(1, 1, 79), Title);
  for (const MenuItem& item : DefaultItems) {
    EXPECT_EQ(result.waitingText(item.row, 28, static_cast<int>(item.text.size())), item.text) << item.row;
  }
  EXPECT_EQ(result.waitingText(13, 56, 1), "]");
  EXPECT_EQ(result.waitingText(19, 30, 19), "Select a function: ");
  EXPECT_EQ(result.waitingText(25, 1, 19), " F1 - TOGGLE COLOR ");
  EXPECT_EQ(result.waitingText(25, 33, 15), " INDEX [ OFF ] ");
  EXPECT_EQ(result.waitingText(25, 69, 11), " F10 - DOS ");

  EXPECT_EQ(result.waitingAttribute(5, 28), Inverse) << "item 1 is highlighted";
  EXPECT_EQ(result.waitingAttribute(7, 28), Normal);
  EXPECT_EQ(result.waitingAttribute(1, 1), Normal);
  EXPECT_EQ(result.waitingAttribute(25, 1), Inverse);
  EXPECT_EQ(result.waiting.shownCursorRow(), 19);
  // The prompt fills columns 30 to 48, so the cursor stands on its closing blank and not behind
  // it.
  EXPECT_EQ(result.waiting.shownCursorColumn(), 48);

  for (const char* name : {"KORNIX.KXF", "VIDEOS.KXR", "VIDEOS.DAT"}) EXPECT_TRUE(directory.exists(name)) << name;
  EXPECT_FALSE(directory.exists("VIDEOS.DA2"));
}

// Where others may write the catalogue's directory they may put files and links of their own beside its files:
// the menu says so below its items, and says nothing in a directory of the user's own.
TEST_F(MainMenu, WarnsOfACatalogueDirectoryThatOthersMayWrite) {
  EXPECT_EQ(runKornix("").waitingRow(23), std::string(80, ' '));
  // permissions replaces the mode by default: 0777 plus the sticky bit 01000 gives the 1777 in the
  // message. The run before it shows row 23 blank without this change.
  std::filesystem::permissions(directory.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  EXPECT_EQ(runKornix("").waitingText(23, 1, 70),
            "WARNING: catalogue directory unsafe, everyone may write it (mode 1777)");
}

// Compares rows 1 to 15 as lines of text, with trailing blanks cut and byte B2 as its UTF-8 shade.
// Colours don't show here.
TEST_F(MainMenu, ReadsAsAPicture) {
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingPicture(1, 15),
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓  F O R   F I L M   &   V I D E O   T A P E S  ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓\n"
            "\n\n\n"
            "                            <1> Make New Entries\n"
            "\n"
            "                            <2> Edit An Existing Entry\n"
            "\n"
            "                            <3> Search / Printed Reports\n"
            "\n"
            "                            <4> Utilities\n"
            "\n"
            "                            <5> File Name [ VIDEOS     ]\n"
            "\n"
            "                            <6> Level [ COLLECTOR    ]\n");
}

TEST_F(MainMenu, UpFromTheFirstItemWrapsToTheLastAndDownWrapsBack) {
  RunResult result = runKornix("{Up}");
  EXPECT_EQ(result.waitingAttribute(15, 28), Inverse);
  EXPECT_EQ(result.waitingAttribute(5, 28), Normal);

  result = runKornix("{Up}{Down}");
  EXPECT_EQ(result.waitingAttribute(5, 28), Inverse);
  EXPECT_EQ(result.waitingAttribute(15, 28), Normal);

  result = runKornix("{Down}{Down}");
  EXPECT_EQ(result.waitingAttribute(9, 28), Inverse);
}

// The file has records of 22 bytes; record 1 holds the foreground at offset 0, the background at 2
// and the name, padded to 14, at 4.
TEST_F(MainMenu, ColourToggleStoresFifteenOnOneAndKeepsTheName) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILMS.DAT"));
  const RunResult result = runKornix("{F1}");

  const auto settings = directory.read("KORNIX.KXF");
  EXPECT_EQ(recordInteger(settings, 22, 1, 0), 15);
  EXPECT_EQ(recordInteger(settings, 22, 1, 2), 1);
  EXPECT_EQ(recordText(settings, 22, 1, 4, 14), "FILMS.DAT     ");
  // 1 * 16 + 15 is 0x1F. In the inverse, 15 becomes the background and keeps its low three bits,
  // 7, so 7 * 16 + 1 is 0x71.
  EXPECT_EQ(result.waitingAttribute(7, 28), 0x1F) << "the menu comes back in the new colours";
  EXPECT_EQ(result.waitingAttribute(5, 28), 0x71) << "inverse: blue on the grey that stands for white";
}

// 12 is neither of the toggle's own foregrounds, 7 and 15, so this takes the branch that falls
// back to 7 on 0.
TEST_F(MainMenu, ColourToggleFromAnyOtherForegroundGivesSevenOnZero) {
  directory.write("KORNIX.KXF", settingsBytes(12, 0));
  runKornix("{F1}");
  const auto settings = directory.read("KORNIX.KXF");
  EXPECT_EQ(recordInteger(settings, 22, 1, 0), 7);
  EXPECT_EQ(recordInteger(settings, 22, 1, 2), 0);
}

TEST_F(MainMenu, SinglePageModeMarksTheTitleRowAndTogglesBack) {
  RunResult result = runKornix("{F6}");
  EXPECT_EQ(result.waitingText(1, 2, 1), "\xB0");
  EXPECT_EQ(result.waitingText(1, 78, 1), "\xB0");

  result = runKornix("{F6}{F6}");
  EXPECT_EQ(result.waitingText(1, 1, 79), Title);
  EXPECT_EQ(result.waiting.shownPage(), 1);
}

// The area starts at column 48, where the prompt leaves the cursor, so an echoed x would show
// there.
TEST_F(MainMenu, AKeyWithoutMeaningLeavesTheMenuWithAnEmptyMessageArea) {
  const RunResult result = runKornix("x");
  EXPECT_EQ(result.waitingText(19, 48, 30), std::string(30, ' '));
  EXPECT_EQ(result.waitingAttribute(5, 28), Inverse);
}

// F1 is scripted behind the leaving key. A toggle would store 7 or 15 as the foreground, so the 0
// still in the file shows that F1 was not acted on.
TEST_F(MainMenu, EscAndF10LeaveAtOnceWithTheClosingLineOnPageZero) {
  for (const char* keys : {"{Esc}{F1}", "{F10}{F1}"}) {
    const RunResult result = runKornix(keys);
    EXPECT_EQ(result.final.shownPage(), 0) << keys;
    EXPECT_EQ(result.final.shownRow(1).substr(0, Finished.size()), Finished) << keys;
    EXPECT_EQ(recordInteger(directory.read("KORNIX.KXF"), 22, 1, 0), 0) << keys << ": F1 came after the exit";
  }
}

TEST_F(MainMenu, UtilitiesItemMarksTheLaunchAndChainsToTheUtilities) {
  std::vector<std::uint8_t> settings = settingsBytes(7, 0, "FILMS.DAT", 3);
  // Gives each of these bytes its own index as value, so that a launch which clears or moves them
  // fails the comparison of the whole file.
  for (std::size_t i = 24; i < 40; ++i) settings[i] = static_cast<std::uint8_t>(i);
  directory.write("KORNIX.KXF", settings);

  const RunResult result = runKornix("4");

  ASSERT_EQ(result.chained, std::vector<std::string>{"kornix-utility"});
  std::vector<std::uint8_t> expected = settings;
  // The mark is stored low byte first at offset 18 of the second record: 22 + 18 = 40. Other bytes
  // must stay as written.
  expected[40] = state::SettingsFile::LaunchedFromMenu & 0xFF;
  expected[41] = state::SettingsFile::LaunchedFromMenu >> 8;
  EXPECT_EQ(directory.read("KORNIX.KXF"), expected);
}

// A utilities program that is missing or cannot be run: its own message, the settings as they were and the
// menu back on the same catalogue.
TEST_F(MainMenu, UtilitiesThatCannotBeStartedLeaveTheSettingsAndBringTheMenuBack) {
  for (const int error : {ENOENT, EACCES}) {
    // Builds a new Platform per call, as two runs need one. Both errors carry the same
    // FileNotFound code, so only the errno text can tell them apart on row 3.
    const auto failingChain = [error] {
      state::Platform platform;
      platform.chain = [error](const std::string& program) {
        throw platform::PlatformError::fromErrno(platform::errorcode::FileNotFound, error, "start",
                                                 "/opt/bin/" + program);
      };
      return platform;
    };
    directory.write("KORNIX.KXF", settingsBytes(15, 1, "FILMS.DAT", 1));
    // Lets the program start once on these settings before they are read, so the later comparison
    // shows what the failed launch changed and not what a start writes.
    runKornix("");
    const std::vector<std::uint8_t> before = directory.read("KORNIX.KXF");

    const RunResult message = runKornix("4", failingChain());
    const std::string trouble = "/opt/bin/kornix-utility: " + std::string(std::strerror(error));
    EXPECT_EQ(message.waitingText(1, 1, 54), "THE UTILITIES PROGRAM kornix-utility CANNOT BE STARTED");
    EXPECT_EQ(message.waitingText(3, 1, 80), trouble + std::string(80 - trouble.size(), ' '));
    EXPECT_EQ(message.waitingText(10, 1, 25), "Push any key for menu... ") << trouble;

    // The extra x answers the message's prompt, so this run next waits in the menu, where the run
    // above stopped at the message.
    const RunResult back = runKornix("4x", failingChain());
    EXPECT_TRUE(back.chained.empty());
    EXPECT_EQ(back.waitingText(13, 28, 30), " <5> File Name [ FILMS      ] ") << trouble;
    EXPECT_EQ(back.waitingText(11, 28, 15), " <4> Utilities ") << trouble;
    EXPECT_EQ(directory.read("KORNIX.KXF"), before) << trouble;
  }
}

// Three steps down from item 1 reach item 4, so Enter must chain to the same program as the key 4.
TEST_F(MainMenu, EnterRunsTheHighlightedItem) {
  const RunResult result = runKornix("{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(result.chained, std::vector<std::string>{"kornix-utility"});
}

}  // namespace
}  // namespace kornix::testing
