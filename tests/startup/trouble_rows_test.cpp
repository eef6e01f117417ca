/*
 * Checks that fittedRow brings a text into one row of at most 80 columns, and that writeTrouble
 * and writeWayOut fill whole rows while the cursor stays where the prompt left it.
 */
#include "startup/trouble_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace kornix::startup {
namespace {

struct RowCase {
  const char* name;
  std::string text;
  std::string row;
};

class FittedRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(FittedRow, IsOneRowOfCodePageText) { EXPECT_EQ(fittedRow(GetParam().text), GetParam().row); }

const std::string LongDirectory = "/home/collector/films/" + std::string(60, 'd');

// The long text has 113 characters: 12 from its start, three dots and its last 65 make 80. The
// last case gives its length, 13, because the NUL within it would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Texts, FittedRow,
    ::testing::Values(
        RowCase{"ShortAsItIs", "KORNIX.KXF: Permission denied", "KORNIX.KXF: Permission denied"},
        RowCase{"EightyColumnsAsTheyAre", std::string(80, 'x'), std::string(80, 'x')},
        // The start and the end (the file's own name and the reason) are kept.
        RowCase{"LongKeepsStartAndEnd", LongDirectory + "/VIDEOS.DAT: Input/output error",
                "/home/collec..." + std::string(34, 'd') + "/VIDEOS.DAT: Input/output error"},
        RowCase{"Utf8NameInTheCodePage", "CAF\xC3\x89.DAT: Permission denied", "CAF\x90.DAT: Permission denied"},
        RowCase{"CodePageNameAsItIs", "CAF\x90.DAT: Permission denied", "CAF\x90.DAT: Permission denied"},
        RowCase{"ControlCharactersShownAsQuestionMarks", std::string("A\nB\0C\x1B.DAT: x", 13), "A?B?C?.DAT: x"}),
    [](const ::testing::TestParamInfo<RowCase>& c) { return std::string(c.param.name); });

TEST(Trouble, GoesOnItsRowsAndLeavesTheCursorAtThePrompt) {
  terminal::Screen screen;
  // The prompt has 30 characters, so written from column 1 it leaves the cursor at 31.
  screen.locate(16, 1);
  screen.write("Push any key to start over... ");
  // The message takes row 6 and the advice row 7, the last one written, which is returned.
  const int last = writeTrouble(
      screen, platform::PlatformError(25, "PRN", "exit status 1").withAdvice("printing to PRN"), 6);
  writeWayOut(screen, 18);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(screen.shownRow(6), "PRN: exit status 1" + std::string(62, ' '));
  EXPECT_EQ(screen.shownRow(7), "printing to PRN" + std::string(65, ' '));
  EXPECT_EQ(screen.shownRow(18), "(Esc leaves the program.)" + std::string(55, ' '));
  EXPECT_EQ(screen.cursorRow(), 16);
  EXPECT_EQ(screen.cursorColumn(), 31);
}

}  // namespace
}  // namespace kornix::startup
