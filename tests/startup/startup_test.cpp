/*
 * Checks what the start-up sequence makes of the settings file, the control file and the data
 * files it finds. The tests write these files byte by byte into a fresh working directory, then
 * either run `programStart` alone and look at the state it built, or run the whole program and
 * read its screen. They cover defaults, correction of stored values, the choice of data files by
 * level, and names or drives that cannot be used. The files must be written before the program is
 * built, because building `StartedProgram` already runs the start.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "startup/startup_sequence.h"
#include "support/raised_code.h"
#include "support/scenario.h"
#include "support/sparse_file.h"
#include "terminal/console.h"
#include "text/mbf.h"

namespace kornix::testing {
namespace {

class StartUp : public ::testing::Test {
 protected:
  WorkingDirectory directory;
};

// A control file of 15 records of 14 bytes, all zero unless set.
struct ControlBytes {
  // The start reads this as level, entry count, last entry and labels; what is left zero brings
  // the defaults.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(15 * 14, 0);
  // Records count from 1 and offsets from 0: `text(2, 10, "MEMO")` writes bytes 24 to 27. The
  // value must fit into the 210 bytes, as nothing here checks its length.
  void text(int record, std::size_t offset, const std::string& value) {
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>((record - 1) * 14 + offset));
  }
  // Two bytes, low byte first: 3 is stored as 03 00.
  void integer(int record, std::size_t offset, int value) {
    bytes[static_cast<std::size_t>((record - 1) * 14) + offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[static_cast<std::size_t>((record - 1) * 14) + offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  // An 8-byte MBF double behind the level in record 1, bytes 2 to 9.
  void entryCount(double count) {
    const auto mbf = text::toMbfDouble(count);
    std::copy(mbf.begin(), mbf.end(), bytes.begin() + 2);
  }
  // A 4-byte MBF single in record 5 at offset 2, so bytes 58 to 61.
  void lastEntry(float entry) {
    const auto mbf = text::toMbfSingle(entry);
    std::copy(mbf.begin(), mbf.end(), bytes.begin() + 4 * 14 + 2);
  }
};

// Runs the start-up sequence alone and hands back the state it built.
struct StartedProgram {
  // The members are initialised in the order they are declared, and each needs the one before it.
  // `next` comes last, since its initialiser runs the start on the finished state. No keys are
  // given, so this suits starts that reach the menu without a message.
  ScenarioTerminal terminal{""};
  terminal::Console console{terminal};
  state::ProgramState state{console, state::Platform{}};
  state::Continuation next = startup::programStart(state);
};

TEST_F(StartUp, EmptyDirectoryGivesDefaults) {
  StartedProgram program;
  const state::ProgramState& state = program.state;
  EXPECT_EQ(program.next, state::Continuation::MainMenu);
  EXPECT_EQ(state.settings.dataFileName, "VIDEOS.DAT");
  EXPECT_EQ(state.settings.foreground, 7);
  EXPECT_EQ(state.settings.background, 0);
  EXPECT_EQ(state.settings.indexSwitch, 0);
  EXPECT_EQ(state.catalog.level, 0);
  // The number of the next new entry, one above the count of 0.
  EXPECT_EQ(state.catalog.entryNumber, 1);
  EXPECT_EQ(state.catalog.entryCount, 0);
  EXPECT_EQ(state.catalog.lastEntry, 1);
  EXPECT_EQ(state.catalog.labels.label(1), "NOTE");
  EXPECT_EQ(state.catalog.labels.label(11), "LOCATION");
  EXPECT_TRUE(program.console.functionKeyCodes());
}

TEST_F(StartUp, StoredColoursAreCorrected) {
  struct Case {
    int foreground, background, wantForeground, wantBackground, wantMarker;
  };
  // Equal colours would be unreadable, so 5 on 5 becomes 7 on 5. A foreground of 31 becomes 7, and
  // a background of 31 or -1 becomes 0. In these cases the marker takes the corrected foreground,
  // except that 15 gives 14.
  for (const Case& c : {Case{5, 5, 7, 5, 7}, Case{15, 1, 15, 1, 14}, Case{31, 2, 7, 2, 7}, Case{0, 0, 7, 0, 7},
                        Case{3, 31, 3, 0, 3}, Case{3, -1, 3, 0, 3}}) {
    directory.write("KORNIX.KXF", settingsBytes(c.foreground, c.background));
    // Built inside the loop, so each program ends and lets the catalogue go before the next one
    // starts.
    StartedProgram program;
    EXPECT_EQ(program.state.settings.foreground, c.wantForeground) << c.foreground << " on " << c.background;
    EXPECT_EQ(program.state.settings.background, c.wantBackground) << c.foreground << " on " << c.background;
    EXPECT_EQ(program.state.settings.markerColour, c.wantMarker) << c.foreground << " on " << c.background;
  }
}

TEST_F(StartUp, IndexSwitchOtherThanOneCountsAsOffAndStaysStored) {
  // The switch is stored as 3 and the launch marker as 99, both outside their usual values, to
  // tell what is written back from what is left alone.
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "", 3, 99));
  StartedProgram program;
  EXPECT_EQ(program.state.settings.indexSwitch, 0);
  EXPECT_EQ(program.state.settings.startupIndexSwitch, 0);
  const auto settings = directory.read("KORNIX.KXF");
  // Record 2 of the 22-byte records holds the switch at offset 0 and the launch marker at offset
  // 18. The program works with 0 but does not write that over the 3.
  EXPECT_EQ(recordInteger(settings, 22, 2, 0), 3);
  EXPECT_EQ(recordInteger(settings, 22, 2, 18), 0) << "launch marker cleared";
}

TEST_F(StartUp, LabelsComeFromTheControlFileWithTheirWidths) {
  ControlBytes control;
  // Label 1 lies inside record 2, at offset 10, and replaces the default NOTE.
  control.text(2, 10, "MEMO");
  // The record has 14 characters, of which the label takes its first 8: STAFF and three blanks.
  control.text(8, 0, "STAFF         ");  // label 3, width 8
  // Cut to 10 characters this gives " COSTARS-O"; the leading blank belongs to the label and is
  // kept.
  control.text(7, 0, " COSTARS-OF-TH");  // label 2, width 10, begins with a blank
  // The escape ends at the O, which is no hexadecimal digit, so the first byte is 0x1F, that is
  // 31.
  control.text(9, 0, "\x1FOTHER");  // label 4: a code below 32 brings the default
  control.text(3, 2, "SHELF   ");
  directory.write("VIDEOS.KXR", control.bytes);

  StartedProgram program;
  const catalog::LabelTable& labels = program.state.catalog.labels;
  EXPECT_EQ(labels.label(1), "MEMO");
  EXPECT_EQ(labels.label(2), " COSTARS-O");
  EXPECT_EQ(labels.label(3), "STAFF   ");
  EXPECT_EQ(labels.label(4), "OTHER");
  // Its bytes were left zero, so the default stands.
  EXPECT_EQ(labels.label(5), "TYPE");
  EXPECT_EQ(labels.label(11), "SHELF   ");
}

TEST_F(StartUp, EntryCountAndLastEntryComeFromTheControlFile) {
  ControlBytes control;
  control.integer(1, 0, 3);
  control.entryCount(25);
  control.lastEntry(17);
  directory.write("VIDEOS.KXR", control.bytes);
  // The file must really have 25 records, or the start would lower the count. Lengthening it
  // sparsely gives the size without writing the contents.
  lengthenSparsely(directory.file("VIDEOS.DAT"), 25, catalog::DatRecordLength);

  StartedProgram program;
  EXPECT_EQ(program.state.catalog.level, 3);
  // One behind the 25 entries counted.
  EXPECT_EQ(program.state.catalog.entryNumber, 26);
  EXPECT_EQ(program.state.catalog.entryCount, 25);
  EXPECT_EQ(program.state.catalog.lastEntry, 17);
  // Level 3 opens the second data file but not the third.
  EXPECT_TRUE(directory.exists("VIDEOS.DA2"));
  EXPECT_FALSE(directory.exists("VIDEOS.DA3"));
}

struct CountCase {
  // Serves as the test's name, so letters and digits only, and unique.
  std::string name;
  double stored;
  // 64 bits wide, because the largest case multiplies more than four billion records by the record
  // length.
  std::uint64_t datRecords;
  catalog::EntryNumber counted;
};
// GoogleTest finds this by the type's namespace and prints the name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

// Takes the working directory from `StartUp` and adds the parameter, which a fixture made for
// `TEST_F` does not have.
class CountAgainstTheDataFile : public StartUp, public ::testing::WithParamInterface<CountCase> {};

// A count beyond the data file's records is damage: the count works as the records there, and the new entry
// goes right behind the last of them.
TEST_P(CountAgainstTheDataFile, CountsNoEntryBehindTheDataFilesEnd) {
  ControlBytes control;
  control.entryCount(GetParam().stored);
  directory.write("VIDEOS.KXR", control.bytes);
  // At 200 bytes a record the largest case is a file of about 859 GB, which is possible here just
  // because it is sparse.
  lengthenSparsely(directory.file("VIDEOS.DAT"), GetParam().datRecords, catalog::DatRecordLength);

  StartedProgram program;
  EXPECT_EQ(program.state.catalog.entryCount, GetParam().counted);
  EXPECT_EQ(program.state.catalog.entryNumber, GetParam().counted + 1);
}

// The expected count is the smaller of the stored count and the records present: 25 against 10
// gives 10, while 10 against 20 stays 10. The last case has enough records for its count and is
// still held at 16,777,216, which is 2 to the 24th.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountAgainstTheDataFile,
    ::testing::Values(CountCase{"AsStored", 25, 25, 25}, CountCase{"BelowTheRecords", 10, 20, 10},
                      CountCase{"BeyondTheRecords", 25, 10, 10}, CountCase{"BeyondTwoToThe24", 16'777'217, 3, 3},
                      CountCase{"OfTheLargest32BitNumber", 4'294'967'295.0, 3, 3},
                      CountCase{"OfBillionsOfSparseRecords", 4'294'967'295.0, 4'294'967'295, 16'777'216}),
    [](const ::testing::TestParamInfo<CountCase>& param) { return param.param.name; });

TEST_F(StartUp, LastEntryBelowNineTenthsCountsAsOne) {
  ControlBytes control;
  control.lastEntry(0.5f);
  directory.write("VIDEOS.KXR", control.bytes);
  StartedProgram program;
  EXPECT_EQ(program.state.catalog.lastEntry, 1);
}

TEST_F(StartUp, NameWithCodeAbove128UsesVideoDatAndKeepsTheStoredName) {
  // The byte 0x82 is 130, above 128. The escape ends at the point, so the name has nine
  // characters.
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "FILM\x82.DAT"));
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ VIDEO      ] ");
  for (const char* name : {"VIDEO.DAT", "VIDEO.KXR"}) EXPECT_TRUE(directory.exists(name)) << name;
  // The replacement lasts for the run alone; the settings file still has the old name, filled with
  // blanks to 14.
  EXPECT_EQ(recordText(directory.read("KORNIX.KXF"), 22, 1, 4, 14), "FILM\x82.DAT     ");
}

TEST_F(StartUp, LevelFourIsNamedProfessionalButUsesTwoDataFiles) {
  ControlBytes control;
  // Level 4 shares its name on the menu with the highest level, so the files opened, not the name,
  // tell them apart.
  control.integer(1, 0, 4);
  directory.write("VIDEOS.KXR", control.bytes);
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(15, 28, 28), " <6> Level [ PROFESSIONAL ] ");
  EXPECT_TRUE(directory.exists("VIDEOS.DA2"));
  EXPECT_FALSE(directory.exists("VIDEOS.DA3"));
}

TEST_F(StartUp, LevelFiveOpensAllThreeDataFiles) {
  ControlBytes control;
  // The lowest level in these tests at which the third data file is opened.
  control.integer(1, 0, 5);
  directory.write("VIDEOS.KXR", control.bytes);
  runKornix("");
  for (const char* name : {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.DA3"}) EXPECT_TRUE(directory.exists(name)) << name;
}

TEST_F(StartUp, ADigitInTheDataFileNameIsRefused) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "TAPES2.DAT"));
  // With no keys given, the run stops at the message, before any menu.
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(5, 1, 34), "You are using filename: TAPES2.DAT");
  EXPECT_EQ(result.waitingText(7, 1, 38), "Numbers may not be used in a filename.");
  EXPECT_EQ(result.waitingText(9, 1, 25), "Push any key for menu... ");
  EXPECT_FALSE(directory.exists("TAPES2.KXR")) << "the catalogue is not opened";
}

TEST_F(StartUp, AnUnmappedDriveEndsInAMessageAndAWayBack) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
  // The first of two messages: the indexes are tried first, and their screen waits for a key.
  RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(18, 1, 33), "CAN'T USE and/or FIND THE INDEXES") << "scrolled up from row 22";
  EXPECT_EQ(result.waitingText(22, 1, 42), "THE INDEX FEATURE OR REBUILD YOUR INDEXES.");
  EXPECT_EQ(result.waitingText(25, 1, 28), "Push any key to continue... ");

  // The same start again from the same files, now with a key for the first screen, which leads on
  // to the error itself.
  result = runKornix("x");
  EXPECT_EQ(result.waitingText(1, 1, 26), "AN ERROR HAS BEEN DETECTED");
  EXPECT_EQ(result.waitingText(3, 1, 16), "ERROR CODE:  76 ");
  EXPECT_EQ(result.waitingText(8, 1, 48), "THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.");
}

// The screen that asks for a rebuild names the index that could not be used and why, above its prompt.
TEST(UnusableIndexes, TheScreenNamesTheIndexFileAndTheReason) {
  struct Case {
    const char* dataFile;
    std::function<void(const TemporaryDirectory&)> prepare;
    std::string trouble;
  };
  // Three ways an index can be unusable: a file with other contents, a directory in its place, and
  // a drive without a mapping. Each must give its own reason.
  const std::vector<Case> cases = {
      {"VIDEOS.DAT", [](const TemporaryDirectory& d) { d.write("VIDEOS01.NDX", {'n', 'o', 't', ' ', 'a', 'n'}); },
       "VIDEOS01.NDX: it is not an index file, or it is damaged"},
      {"VIDEOS.DAT", [](const TemporaryDirectory& d) { std::filesystem::create_directory(d.path() / "VIDEOS01.NDX"); },
       "VIDEOS01.NDX: Is a directory"},
      {"B:FILMS.DAT", [](const TemporaryDirectory&) {}, "B:FILMSX01.NDX: the directory or drive does not exist"},
  };
  for (const Case& c : cases) {
    // Made anew in each round, so a broken index of one case does not reach the next.
    WorkingDirectory directory;
    directory.write("KORNIX.KXF", settingsBytes(7, 0, c.dataFile, 1));
    c.prepare(directory);
    const RunResult result = runKornix("");
    EXPECT_EQ(result.waitingText(18, 1, 33), "CAN'T USE and/or FIND THE INDEXES") << c.trouble;
    // A row is 80 columns wide, so the expected text is filled with blanks. This also shows that
    // nothing else stands on the row, and needs texts of at most 80 characters.
    EXPECT_EQ(result.waitingRow(24), c.trouble + std::string(80 - c.trouble.size(), ' '));
    EXPECT_EQ(result.waitingText(25, 1, 28), "Push any key to continue... ") << c.trouble;
  }
}

TEST_F(StartUp, ANamePaddedWithZeroBytesOpensItsCatalogue) {
  std::vector<std::uint8_t> settings = settingsBytes(7, 0);
  // The length is given because the string would otherwise end at the first zero byte: nine
  // characters and five zeros fill the 14-byte field.
  const std::string name("FILMS.DAT\0\0\0\0\0", 14);
  // Offset 4 is where the name begins in the first record of the settings file.
  std::copy(name.begin(), name.end(), settings.begin() + 4);
  directory.write("KORNIX.KXF", settings);
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ FILMS      ] ");
  for (const char* file : {"FILMS.DAT", "FILMS.KXR"}) EXPECT_TRUE(directory.exists(file)) << file;
}

// The system's own errors never reach the user as numbers outside the program's list.
TEST_F(StartUp, ASettingsFileThatLoopsThroughSymbolicLinksIsABadFileName) {
  // A link to itself, which cannot be resolved; the user must see the program's own code 64 and
  // not the system's number.
  std::filesystem::create_symlink("KORNIX.KXF", directory.path() / "KORNIX.KXF");
  const RunResult result = runKornix("");
  EXPECT_EQ(result.waitingText(3, 1, 16), "ERROR CODE:  64 ");
  EXPECT_EQ(result.waitingText(8, 1, 48), "THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.");
}

// A pass that cannot open the next catalogue leaves none of the last catalogue's files open to be written
// under the new name.
TEST_F(StartUp, APassThatFailsLeavesNoFileOfThePreviousCatalogueOpen) {
  ScenarioTerminal terminal("x");  // the key that dismisses the screen about the indexes
  terminal::Console console(terminal);
  state::ProgramState state(console, state::Platform{});
  ASSERT_EQ(startup::programStart(state), state::Continuation::MainMenu);
  // Both are checked to be open first, since otherwise the checks at the end would pass without
  // anything having been closed.
  ASSERT_TRUE(state.catalog.control.isOpen());
  ASSERT_TRUE(state.catalog.dataFiles.isOpen());
  // Puts the new name where the next pass reads it, as the file name dialog's choice would be.
  state.openSettings().setDataFileName("B:FILMS.DAT");
  // `reloadToMenu` is called without the handler that turns errors into screens, so the error
  // comes out here and its code can be compared.
  EXPECT_EQ(raisedCode([&] { startup::reloadToMenu(state); }), 76) << "drive B is not mapped";
  EXPECT_FALSE(state.catalog.control.isOpen());
  EXPECT_FALSE(state.catalog.dataFiles.isOpen());
}

TEST_F(StartUp, AMappedDriveHoldsTheCatalogue) {
  // A relative name works because the test runs inside its working directory.
  std::filesystem::create_directory("floppy");
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
  state::Platform platform;
  // Unlike the tests for error screens, the drive leads to a directory that exists, so the start
  // goes through.
  platform.drives.map('B', (directory.path() / "floppy").string());
  const RunResult result = runKornix("", std::move(platform));
  EXPECT_EQ(result.waitingText(13, 28, 30), " <5> File Name [ B:FILMS    ] ");
  // The files lie in the mapped directory under their names without the drive letter, while the
  // menu shows the name with it.
  EXPECT_TRUE(directory.exists("floppy/FILMS.DAT"));
  EXPECT_TRUE(directory.exists("floppy/FILMS.KXR"));
}

}  // namespace
}  // namespace kornix::testing
