/*
 * Checks the Screen model of 25 rows by 80 columns, with its pages, colours, cursor and scrolling,
 * without a terminal. The tests write through the cursor and then look at the shown page through
 * the fixture's helpers. Much turns on the state after column 80 is filled: the cursor stays
 * there, and the move to the next row waits for the next character. Pages may be written while
 * another is shown, and a generation number tells when what is shown has changed.
 */
#include "terminal/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform_error.h"
#include "support/raised_code.h"

namespace kornix::terminal {
namespace {

using kornix::testing::raisedCode;

class ScreenTest : public ::testing::Test {
 protected:
  std::string row(int r) const { return screen.shownRow(r); }
  // Columns count from 1 and string positions from 0, hence the subtraction.
  std::string text(int r, int column, int length) const { return row(r).substr(column - 1, length); }
  // Compares the cursor of the page being written; the shown page's cursor has accessors of its
  // own, which matters once the two pages differ.
  void expectCursor(int r, int column) const {
    EXPECT_EQ(screen.cursorRow(), r);
    EXPECT_EQ(screen.cursorColumn(), column);
  }

  Screen screen;
  const std::string full = std::string(Screen::Columns, 'X');
  const std::string blank = std::string(Screen::Columns, ' ');
};

TEST_F(ScreenTest, StartsBlankInGreyOnBlackWithTheCursorHome) {
  EXPECT_EQ(screen.shownCell(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.shownCell(25, 80), (Cell{' ', 0x07}));
  expectCursor(1, 1);
}

TEST_F(ScreenTest, TextPastColumn80ContinuesAtColumn1OfTheNextRow) {
  screen.locate(3, 79);
  screen.write("ABC");
  EXPECT_EQ(text(3, 79, 2), "AB");
  EXPECT_EQ(text(4, 1, 2), "C ");
  expectCursor(4, 2);
}

// The 80 characters leave the cursor at column 80 with the move to row 4 still pending. The line
// end takes the place of that move; carrying out both would leave row 4 empty.
TEST_F(ScreenTest, ALineEndAfterAFullRowMovesDownOnlyOnce) {
  screen.locate(3, 1);
  screen.write(full);
  expectCursor(3, 80);
  screen.newLine();
  expectCursor(4, 1);
}

TEST_F(ScreenTest, CarriageReturnAndLineFeedInTextAreLineEnds) {
  screen.write("AB\rCD\nEF");
  EXPECT_EQ(text(1, 1, 3), "AB ");
  EXPECT_EQ(text(2, 1, 3), "CD ");
  EXPECT_EQ(text(3, 1, 3), "EF ");
}

TEST_F(ScreenTest, TheBellLeavesNoGlyph) {
  screen.write("A\aB");
  EXPECT_EQ(text(1, 1, 3), "AB ");
}

TEST_F(ScreenTest, OtherControlCodesAreDrawnAsTheirGlyphs) {
  // The braces build the string character by character, because a literal would end at the NUL.
  screen.write(std::string{'\x11', 'X', '\x10', '\0'});
  EXPECT_EQ(row(1).substr(0, 4), (std::string{'\x11', 'X', '\x10', '\0'}));
  expectCursor(1, 5);
}

// If the move to the next row were made as soon as column 80 is filled, this write would scroll
// TOP away.
TEST_F(ScreenTest, TextEndingOnRow25WithoutALineEndDoesNotScroll) {
  screen.write("TOP");
  screen.locate(25, 1);
  screen.write(full);
  EXPECT_EQ(text(1, 1, 3), "TOP");
  EXPECT_EQ(row(25), full);
  expectCursor(25, 80);
}

TEST_F(ScreenTest, TheNextCharacterAfterAFullRow25ScrollsTheScreenUp) {
  screen.locate(2, 1);
  screen.write("SECOND");
  screen.locate(25, 1);
  // The 80 X's fill row 25 and the Y then forces the scroll: SECOND moves from row 2 to row 1, the
  // X's move to row 24, and the Y lands at column 1 of the new row 25.
  screen.write(full + "Y");
  EXPECT_EQ(text(1, 1, 6), "SECOND");
  EXPECT_EQ(row(24), full);
  EXPECT_EQ(text(25, 1, 2), "Y ");
  expectCursor(25, 2);
}

TEST_F(ScreenTest, ALineEndOnRow25ScrollsInTheCurrentColours) {
  screen.write("TOP");
  screen.locate(25, 1);
  screen.setColors(14, 1);
  screen.writeLine("END");
  EXPECT_EQ(row(1), blank);
  EXPECT_EQ(text(24, 1, 3), "END");
  EXPECT_EQ(row(25), blank);
  // The row that scrolls in takes the colours now set, background 1 times 16 plus foreground 14,
  // and not those of the cells it replaces.
  EXPECT_EQ(screen.shownCell(25, 40).attribute, 0x1E);
  expectCursor(25, 1);
}

TEST_F(ScreenTest, ClearFillsTheWrittenPageWithBlanksInTheBackgroundColour) {
  screen.write("JUNK");
  screen.locate(10, 10);
  screen.setColors(15, 1);
  screen.clear();
  for (const int r : {1, 10, 25}) {
    for (const int column : {1, 40, 80}) EXPECT_EQ(screen.shownCell(r, column), (Cell{' ', 0x1F}));
  }
  expectCursor(1, 1);
}

TEST_F(ScreenTest, TheAttributeCombinesForegroundBackgroundAndBlink) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  // The background fills bits 4 to 6 and the foreground bits 0 to 3; a foreground of 16 or more
  // sets the blink bit 0x80. So 20 on 1 is 0x80 + 0x10 + 4 = 0x94. Only the low three bits of the
  // background count: 9 acts as 1, which gives 0x1C.
  const Case cases[] = {
      {7, 0, 0x07}, {15, 1, 0x1F}, {0, 7, 0x70}, {20, 1, 0x94}, {12, 9, 0x1C}, {31, 30, 0xEF},
  };
  for (const auto& c : cases) {
    screen.setColors(c.foreground, c.background);
    screen.locate(1, 1);
    screen.write("A");
    EXPECT_EQ(screen.shownCell(1, 1).attribute, c.attribute) << c.foreground << " on " << c.background;
  }
}

TEST_F(ScreenTest, OutputGoesToTheWrittenPageWhileAnotherIsShown) {
  // The page written comes first and the page shown second.
  screen.setPages(1, 0);
  const auto shownBefore = screen.generation();
  screen.locate(5, 5);
  screen.write("HIDDEN");
  EXPECT_EQ(row(5), blank);
  EXPECT_EQ(screen.generation(), shownBefore);  // nothing shown has changed
  EXPECT_EQ(screen.charAt(5, 5), 'H');
  EXPECT_EQ(screen.cell(1, 5, 10).ch, 'N');
  EXPECT_EQ(screen.shownCursorRow(), 1);

  screen.setPages(1, 1);
  EXPECT_GT(screen.generation(), shownBefore);
  EXPECT_EQ(text(5, 5, 6), "HIDDEN");
  EXPECT_EQ(screen.shownCursorRow(), 5);
  // Six letters from column 5 fill columns 5 to 10, so the cursor of page 1 stands at 11.
  EXPECT_EQ(screen.shownCursorColumn(), 11);
}

TEST_F(ScreenTest, EachPageKeepsItsOwnCursor) {
  screen.locate(7, 3);
  screen.setPages(2, 2);
  expectCursor(1, 1);
  screen.locate(20, 40);
  screen.setPages(0, 0);
  expectCursor(7, 3);
}

TEST_F(ScreenTest, ClearTouchesOnlyTheWrittenPage) {
  screen.write("KEEP");
  screen.setPages(3, 0);
  screen.clear();
  EXPECT_EQ(text(1, 1, 4), "KEEP");
}

TEST_F(ScreenTest, ChangesOfWhatIsShownRaiseTheGeneration) {
  // Runs one operation and tells whether the generation rose. Only a rise is asked for, not by how
  // much, since one call may count several changes.
  const auto changed = [this](auto&& operation) {
    const auto before = screen.generation();
    operation();
    return screen.generation() > before;
  };
  EXPECT_TRUE(changed([this] { screen.write("A"); }));
  EXPECT_TRUE(changed([this] { screen.locate(2, 2); }));
  EXPECT_TRUE(changed([this] { screen.setCursorVisible(true); }));
  EXPECT_TRUE(changed([this] { screen.setCursorShape(4, 7); }));
  EXPECT_TRUE(changed([this] { screen.clear(); }));
}

TEST_F(ScreenTest, CursorVisibilityAndShapeAreKept) {
  screen.setCursorVisible(true);
  screen.setCursorShape(4, 7);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorStartLine(), 4);
  EXPECT_EQ(screen.cursorStopLine(), 7);
}

// Each call goes just past a limit: pages run from 0 to 3, rows from 1 to 25, columns from 1 to 80
// and foreground colours up to 31.
TEST_F(ScreenTest, PagesAndPositionsOutsideTheScreenAreIllegalFunctionCalls) {
  constexpr int Illegal = platform::errorcode::IllegalFunctionCall;
  EXPECT_EQ(raisedCode([this] { screen.setPages(4, 0); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.setPages(0, -1); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.locate(0, 1); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.locate(26, 1); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.locate(1, 81); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.cell(4, 1, 1); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.shownRow(26); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.setColors(32, 0); }), Illegal);
  EXPECT_EQ(raisedCode([this] { screen.setCursorShape(0, 32); }), Illegal);
  EXPECT_EQ(screen.writtenPage(), 0);  // a failed call changes nothing
  expectCursor(1, 1);
}

// A cursor at column 80 can mean two things. After B is erased, the cell under it is empty and the
// next character goes there. After Z is written, the cell is full and the move to the next row is
// pending, so the erase must clear the cell under the cursor instead of stepping left to the A.
TEST_F(ScreenTest, EraseBackTakesBackTheLastCharacterAcrossRowEnds) {
  screen.locate(3, 79);
  screen.write("ABC");
  screen.eraseBack();  // C at row 4, column 1
  expectCursor(4, 1);
  screen.eraseBack();  // B at row 3, column 80
  expectCursor(3, 80);
  EXPECT_EQ(text(3, 79, 2), "A ");
  screen.write("Z");
  EXPECT_EQ(text(3, 79, 2), "AZ");
  screen.eraseBack();  // Z, written at column 80 with the cursor still there
  EXPECT_EQ(text(3, 79, 2), "A ");
  expectCursor(3, 80);
}

// There is no earlier cell to go back to, so the cursor must not leave the screen.
TEST_F(ScreenTest, EraseBackAtTheTopLeftCornerDoesNothing) {
  screen.eraseBack();
  expectCursor(1, 1);
  EXPECT_EQ(row(1), blank);
}

}  // namespace
}  // namespace kornix::terminal
