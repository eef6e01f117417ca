/*
 * Runs the index switch and label commands, mostly as whole command lines, and checks the exit
 * status, the text printed and the bytes left in KORNIX.KXF and VIDEOS.KXR. Switching on indexes
 * that are missing ends with status 1, a bad command line with status 2, and where a test reads a
 * file before a refused command it expects the same bytes afterwards. The last tests look at how
 * the words of a command line are accepted and sorted.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "catalog/level.h"
#include "state/settings_file.h"
#include "support/scenario.h"
#include "utility/edits/index_switch.h"
#include "utility/edits/label_rename.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_error.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// Entries are stored but no rebuild has run, so all three index files are missing, and a single
// message has to name them all.
TEST(IndexSwitch, OnIsRefusedWhileTheIndexFilesAreMissingAndTheSettingsStayAsTheyWere) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "", 0, 0));
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  const auto before = directory.read("KORNIX.KXF");
  const CommandResult result = runUtilityCommand({"index", "on"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "kornix-utility index: the indexes cannot be switched on: VIDEOS01.NDX is missing; VIDEOS02.NDX is "
            "missing; VIDEOS03.NDX is missing (rebuild them first)\n");
  EXPECT_EQ(directory.read("KORNIX.KXF"), before);
}

TEST(IndexSwitch, OnIsRefusedForADamagedIndex) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  utility::reindexCatalog({});
  // Twelve bytes replace the whole index, and the size alone gives the damage away. The two intact
  // indexes must not appear in the message.
  std::ofstream(directory.path() / "VIDEOS02.NDX", std::ios::binary | std::ios::trunc) << "not an index";
  try {
    utility::switchIndexes({}, true);
    FAIL() << "switched on";
  } catch (const utility::UtilityError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the indexes cannot be switched on: VIDEOS02.NDX is damaged: file size 12 is not a whole number of "
              "pages (rebuild them first)");
  }
}

TEST(IndexSwitch, OnAfterARebuildAndOffAgainChangeOnlyTheSwitch) {
  WorkingDirectory directory;
  std::vector<std::uint8_t> settings = settingsBytes(15, 1, "VIDEOS.DAT", 0, 0);
  // If the command wrote the record anew from the fields it knows, this byte would be lost and the
  // comparisons below would fail.
  settings[24 + 2] = 0xAA;  // a byte of record 2 that the program does not use
  directory.write("KORNIX.KXF", settings);
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  utility::reindexCatalog({});

  EXPECT_EQ(runUtilityCommand({"index", "on"}).out, "The indexes are on.\n");
  EXPECT_EQ(storedIndexSwitch(directory), 1);
  EXPECT_EQ(runUtilityCommand({"index"}).out, "on\n");
  std::vector<std::uint8_t> expected = settings;
  // The switch is the single byte at offset 22; the rest must match what was first written.
  expected[22] = 1;
  EXPECT_EQ(directory.read("KORNIX.KXF"), expected);

  EXPECT_EQ(runUtilityCommand({"index", "off"}).status, 0);
  // Switching off must give back the very bytes from before the first command, the unused 0xAA
  // included.
  EXPECT_EQ(directory.read("KORNIX.KXF"), settings);
  EXPECT_EQ(runUtilityCommand({"index", "sideways"}).status, 2);
}

TEST(Labels, ARenamedLabelIsWrittenAtItsWidthAndAnEmptyNameBringsBackTheDefault) {
  WorkingDirectory directory;
  storeEntries(catalog::ProfessionalLevel, {});
  // SHELF has five letters and is filled with three blanks to the eight characters of label 11.
  EXPECT_EQ(runUtilityCommand({"labels", "11", "SHELF"}).out, "Label 11 is now \"SHELF   \".\n");
  EXPECT_EQ(recordText(directory.read("VIDEOS.KXR"), 14, 3, 2, 8), "SHELF   ");
  EXPECT_EQ(runUtilityCommand({"labels", "2", "GUEST", "STAR"}).status, 0) << "words are joined";
  EXPECT_EQ(utility::catalogLabels({}).label(2), "GUEST STAR");

  EXPECT_EQ(runUtilityCommand({"labels", "11", ""}).out, "Label 11 is now \"LOCATION\".\n");
  // The file holds eight zero bytes and not the word LOCATION, so the default is supplied by the
  // program and never stored here.
  EXPECT_EQ(recordText(directory.read("VIDEOS.KXR"), 14, 3, 2, 8), std::string(8, '\0'));
}

// A command line and the part of the error text that is particular to it; the test adds the prefix
// and the closing hint that the cases share.
struct BadLabel {
  std::vector<std::string> arguments;
  const char* message;
};

class BadLabels : public ::testing::TestWithParam<BadLabel> {};

// A name no label can take is a bad command line, as a malformed number is.
TEST_P(BadLabels, AreRefusedAsABadCommandLineAndChangeNothing) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {});
  const auto before = directory.read("VIDEOS.KXR");
  const CommandResult result = runUtilityCommand(GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "kornix-utility: labels: " + std::string(GetParam().message) +
                            "\nTry 'kornix-utility --help' for more information.\n");
  EXPECT_EQ(directory.read("VIDEOS.KXR"), before);
}

// MEDIUM has 6 characters for a label of 5, and 12 is one past the last label. The bytes E2 82 AC
// are the euro sign in UTF-8, which code page 437 lacks.
INSTANTIATE_TEST_SUITE_P(
    Names, BadLabels,
    ::testing::Values(
        BadLabel{{"labels", "4", "MEDIUM"}, "label 4 holds at most 5 characters, the name has 6"},
        BadLabel{{"labels", "12", "X"}, "there is no label 12: the labels are numbered 1 to 11"},
        BadLabel{{"labels", "four", "X"}, "\"four\" is not a label number"},
        BadLabel{{"labels", "1", "\xE2\x82\xAC"}, "\"\xE2\x82\xAC\" holds a character that code page 437 cannot hold"},
        BadLabel{{"labels", "1", "A\tB"}, "a label cannot hold control characters"}));

TEST(Commands, AnUnknownCommandOrOptionIsABadCommandLine) {
  WorkingDirectory directory;
  EXPECT_EQ(runUtilityCommand({"defragment"}).status, 2);
  EXPECT_EQ(runUtilityCommand({"reindex", "now"}).status, 2);
  // The parser reports a bad option by throwing; the calls above meet a bad command line as exit
  // status 2.
  EXPECT_THROW(utility::parseUtilityCommandLine({"--fast"}), std::invalid_argument);
  EXPECT_THROW(utility::parseUtilityCommandLine({"check", "--keys", "k"}), std::invalid_argument);
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// --drive takes the next word as its value, so both go to platformOptions, and export, the first
// word left over, becomes the command. The drive in B:OUT.CSV is passed on as typed.
TEST(Commands, PlatformOptionsMayStandAnywhere) {
  const utility::UtilityCommandLine line = utility::parseUtilityCommandLine({"--drive", "B=/tmp", "export", "B:OUT.CSV"});
  EXPECT_EQ(line.command, "export");
  EXPECT_EQ(line.arguments, std::vector<std::string>{"B:OUT.CSV"});
  EXPECT_EQ(line.platformOptions, (std::vector<std::string>{"--drive", "B=/tmp"}));
}

}  // namespace
}  // namespace kornix::testing
