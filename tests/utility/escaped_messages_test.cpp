// Control characters from files and processes reach the utility's messages escaped, never raw.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "catalog/level.h"
#include "platform/file_lock.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a command run next reads the whole text.
void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(EscapedMessages, ADataFileNameOfControlCharactersIsRefusedShownEscapedAndNothingIsCreated) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "A\x1B[2J\x07.DAT"));
  writeText(directory.path() / "in.csv", "TITLE\r\nAlien\r\n");
  // Taken once in.csv is there, so the comparison after the loop covers the input as well as the
  // settings file.
  const auto before = directoryBytes(directory);
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"check"}, {"export"}, {"reindex"}, {"import", "in.csv"}, {"undelete", "1"}}) {
    const CommandResult result = runUtilityCommand(command);
    EXPECT_EQ(result.status, 1) << command[0];
    // Each command must stop at the same refusal, whatever its own work is. Within $'...' the ESC
    // byte shows as octal \033 and BEL as \a, while the printable [2J stays as it is.
    EXPECT_EQ(result.err, "kornix-utility " + command[0] + ": $'A\\033[2J\\a.DAT': not a usable file name\n");
  }
  EXPECT_EQ(directoryBytes(directory), before);
}

TEST(EscapedMessages, TheHoldersProcessNameIsShownEscaped) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  // PR_GET_NAME writes at most 16 bytes, terminator included, so the zeroed array holds a
  // terminated name to put back.
  char ownName[17] = {};
  ASSERT_EQ(::prctl(PR_GET_NAME, ownName), 0);
  ASSERT_EQ(::prctl(PR_SET_NAME, "\x1B]0;owned\x07"), 0);
  // The lock is held until the test ends, so the reindex finds VIDEOS.DAT taken by this very
  // process; hence getpid() in the expected message.
  const auto other = platform::FileLock::take(directory.file("VIDEOS.DAT"));
  ASSERT_TRUE(other.has_value());
  const CommandResult result = runUtilityCommand({"reindex"});
  ::prctl(PR_SET_NAME, ownName);
  EXPECT_EQ(result.err, "kornix-utility reindex: VIDEOS.DAT is in use by $'\\033]0;owned\\a (process " +
                            std::to_string(::getpid()) + ")'; nothing was changed\n");
}

struct CellCase {
  const char* name;
  std::string csv;
  std::string message;
};

class EscapedCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(EscapedCell, IsShownEscapedInTheImportsMessage) {
  WorkingDirectory directory;
  writeText(directory.path() / "in.csv", GetParam().csv);
  const CommandResult result = runUtilityCommand({"import", "in.csv"});
  EXPECT_EQ(result.err, GetParam().message);
}

// The C1 case splits its literal after \x9B because a hex escape takes in every hex digit that
// follows and would swallow the 2. Its bytes C2 9B are UTF-8 for U+009B, shown byte by byte as
// \302\233. The VALUE case expects a warning and no refusal.
INSTANTIATE_TEST_SUITE_P(
    Cells, EscapedCell,
    ::testing::Values(
        CellCase{"Status", "TITLE,STATUS\r\nAlien,\x1B[2J\r\n",
                 "kornix-utility import: in.csv, row 2: STATUS is $'\\033[2J'; it must be 2 (in use) or 9 (deleted)\n"},
        CellCase{"C1ControlInAHeader", "TITLE,\xC2\x9B" "2J\r\nAlien,x\r\n",
                 "kornix-utility import: in.csv, row 1: column 2 holds the character $'\\302\\233' (U+009B), which code "
                 "page 437 cannot hold\n"},
        CellCase{"LineBreaksInAValue", "TITLE,VALUE\r\nAlien,\"1,5\r\nx\"\r\n",
                 "kornix-utility import: warning: in.csv, row 2: VALUE is $'1,5\\r\\nx', which a total counts as 1; "
                 "imported as it is\n"},
        CellCase{"LineBreakInAColumnName", "TITLE,\"VAL\nUE\"\r\nAlien,x\r\n",
                 "kornix-utility import: in.csv, row 1: column 2 ($'VAL\\nUE'): no field of this catalogue has that name\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(EscapedMessages, AFileNameGivenIsShownEscaped) {
  WorkingDirectory directory;
  // No such file exists, so the message has only the name given to show, with its ESC byte as
  // \033.
  const CommandResult result = runUtilityCommand({"import", "in\x1B[2J.csv"});
  EXPECT_EQ(result.err, "kornix-utility import: $'in\\033[2J.csv': the file is not there\n");
}

}  // namespace
}  // namespace kornix::testing
