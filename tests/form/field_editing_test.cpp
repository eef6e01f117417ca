/*
 * Checks how one key stroke edits one field of the form, without running the program. The edit
 * helper passes a grid, a slot, a cursor column and a picture of the screen to editField, which
 * changes the grid in place and returns the new column, the bells to ring and the screen cells to
 * write. Grid and screen are kept apart on purpose: a cell can be empty or hold something other
 * than what is shown, and several tests depend on that difference.
 */
#include "form/field_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/glyphs.h"

namespace kornix::form {
namespace {

constexpr std::uint8_t Normal = 0x07;
constexpr std::uint8_t Inverse = 0x70;
constexpr char Empty = '.';  // an empty cell in the patterns below
constexpr char Fill = '~';   // a fill character shown on the screen

// Columns are those of the screen, counted from 1. A cursor may also stand one column behind the
// last cell, 48 for TITLE and 17 for VALUE, which is where typing the last character leaves it.
const FieldSlot& Title = slotOf(catalog::Field::Title);  // columns 8 to 47
const FieldSlot& Value = slotOf(catalog::Field::Value);  // columns 9 to 16

// The slot's cells from a pattern that starts at its first column; the rest stays empty.
state::FormGrid gridWith(const FieldSlot& slot, const std::string& cells) {
  state::FormGrid grid;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // An empty cell differs from one holding a blank, so the dot is skipped instead of being
    // stored as a character.
    if (cells[i] != Empty) grid.set(slot.gridRow(), slot.firstColumn + static_cast<int>(i), static_cast<std::uint8_t>(cells[i]));
  }
  return grid;
}

std::string cellsOf(const state::FormGrid& grid, const FieldSlot& slot, std::size_t count) {
  std::string cells;
  for (int column = slot.firstColumn; column < slot.firstColumn + static_cast<int>(count); ++column) {
    const auto cell = grid.cell(slot.gridRow(), column);
    // Maps an empty cell back to the dot, so the result can be compared with a pattern given to
    // gridWith.
    cells += cell ? static_cast<char>(*cell) : Empty;
  }
  return cells;
}

// What the screen shows of the slot: the pattern, fill characters behind it, in `attribute`.
std::vector<terminal::Cell> screenWith(const FieldSlot& slot, const std::string& shown,
                                       std::uint8_t attribute = Normal) {
  // Index 0 stands for the slot's first column. Cells behind the pattern keep the fill character
  // in the normal colours whatever the attribute, and the pattern must not be longer than the
  // slot.
  std::vector<terminal::Cell> cells(static_cast<std::size_t>(slot.width()), terminal::Cell{FillCharacter, Normal});
  for (std::size_t i = 0; i < shown.size(); ++i) {
    cells[i] = {shown[i] == Fill ? FillCharacter : static_cast<std::uint8_t>(shown[i]), attribute};
  }
  return cells;
}

FieldEdit edit(state::FormGrid& grid, const FieldSlot& slot, int column, FieldKey key, char character = 0,
               const std::vector<terminal::Cell>& shown = {}) {
  // Without a given screen the field is shown as fill characters throughout, even if the grid
  // holds text; tests where the shown characters matter must pass their own.
  const std::vector<terminal::Cell> screen = shown.empty() ? screenWith(slot, "") : shown;
  return editField(grid, slot, column, key, static_cast<std::uint8_t>(character), {screen, Normal});
}

// One cursor move: where it starts, the key, and the column and number of bells expected after it.
struct Move {
  const FieldSlot* slot;
  int column;
  FieldKey key;
  int column_after;
  int bells;
};

// The bells count the columns by which a move overshoots. Five to the right of 45 is 50, three
// beyond the last cell at 47, hence three bells; Right from 48 reaches 49 and comes back two.
TEST(FieldEditing, CursorMovesStopAtTheEndsWithABellForEveryColumnTheyComeBack) {
  const std::vector<Move> moves = {
      {&Title, 8, FieldKey::FiveRight, 13, 0},  // Tab from column 8 of TITLE: no bell
      {&Title, 45, FieldKey::FiveRight, 47, 3},
      {&Title, 46, FieldKey::FiveRight, 47, 4},  // Tab from the last but one
      {&Title, 47, FieldKey::Right, 47, 1},      // Right on the last cell
      {&Title, 48, FieldKey::Right, 47, 2},      // Right just after typing the last character
      {&Value, 9, FieldKey::Left, 9, 1},         // Left on the first cell of VALUE
      {&Value, 12, FieldKey::Left, 11, 0},
      {&Value, 17, FieldKey::Left, 16, 0},
  };
  for (const Move& m : moves) {
    // A new grid for each move lets the last check compare it with an untouched one.
    state::FormGrid grid;
    const FieldEdit result = edit(grid, *m.slot, m.column, m.key);
    EXPECT_EQ(result.column, m.column_after) << m.column;
    EXPECT_EQ(result.bells, m.bells) << m.column;
    EXPECT_TRUE(result.writes.empty());
    EXPECT_EQ(grid, state::FormGrid()) << "moving changes no cell";
  }
}

TEST(FieldEditing, TypingOverwritesAndMovesOnUntilBehindTheLastCell) {
  state::FormGrid grid;
  int column = Title.firstColumn;
  // Feeds the returned column into the next key, as a user typing on would. The 40th character has
  // i = 39, and 39 % 26 is 13, so the last cell holds N.
  for (int i = 0; i < 40; ++i) column = edit(grid, Title, column, FieldKey::Type, static_cast<char>('A' + i % 26)).column;
  EXPECT_EQ(column, 48);
  const FieldEdit extra = edit(grid, Title, column, FieldKey::Type, 'Z');
  EXPECT_EQ(extra.outcome, FieldEdit::Outcome::Bell);
  EXPECT_EQ(extra.bells, 1);
  EXPECT_EQ(extra.column, 48);
  EXPECT_EQ(slotText(grid, Title).size(), 40u);
  EXPECT_EQ(slotText(grid, Title).back(), 'N') << "the 41st character is dropped";

  const FieldEdit typed = edit(grid, Title, 9, FieldKey::Type, 'q');
  EXPECT_EQ(typed.writes, (std::vector<CellWrite>{{9, 'q'}})) << "only the typed cell is written";
  EXPECT_EQ(typed.outcome, FieldEdit::Outcome::Changed);
}

TEST(FieldEditing, AControlCharacterIsKeptInItsCellAndShownAsABlank) {
  state::FormGrid grid;
  // Grid and screen part ways here: the cell keeps the code 10, while the write to the screen
  // carries a blank.
  const FieldEdit typed = edit(grid, Title, 8, FieldKey::Type, '\n');
  EXPECT_EQ(grid.cell(Title.gridRow(), 8), std::uint8_t{'\n'});
  EXPECT_EQ(typed.writes, (std::vector<CellWrite>{{8, ' '}}));
}

// One insert or delete, with the field before and after it and the exact screen writes it may
// cause. The length of cellsAfter also sets how many cells are compared.
struct Change {
  const char* name;
  std::string cells;  // the slot's cells before, from its first column
  std::string shown;  // what the screen shows there
  int column;
  FieldKey key;
  char character;
  std::string cellsAfter;
  int columnAfter;
  // Pairs of screen column and character, in the order of the columns.
  std::vector<CellWrite> writes;
};

// An insert or delete turns the empty cells of the rest of the field into blanks, so the expected
// text is padded to 40. Writes cover only positions whose display changes: inserting X at 9 into
// PQR writes columns 9 to 11, and the fill characters from 12 on stay. An insert stops shifting at
// the first empty cell, so in P.R the P moves into the gap and R stays put. At column 48 neither
// key does anything.
TEST(FieldEditing, InsertAndDeleteMoveTheRestOfTheField) {
  const std::vector<Change> changes = {
      {"insert in the middle", "PQR", "PQR", 9, FieldKey::Insert, 'X', "PXQR" + std::string(36, ' '), 10,
       {{9, 'X'}, {10, 'Q'}, {11, 'R'}}},
      {"insert closes up empty cells", "P.R", "P~R", 8, FieldKey::Insert, 'X', "XPR" + std::string(37, ' '), 9,
       {{8, 'X'}, {9, 'P'}}},
      {"insert on the last cell", std::string(40, 'a'), std::string(40, 'a'), 47, FieldKey::Insert, 'X',
       std::string(39, 'a') + "X", 48, {{47, 'X'}}},
      {"delete the first of three", "PQR", "PQR", 8, FieldKey::Delete, 0, "QR" + std::string(38, ' '), 8,
       {{8, 'Q'}, {9, 'R'}, {10, FillCharacter}}},
      {"delete moves what the screen shows", "P.R", "P~R", 8, FieldKey::Delete, 0, " R" + std::string(38, ' '), 8,
       {{8, FillCharacter}, {9, 'R'}, {10, FillCharacter}}},
      {"delete behind the last cell", "PQR", "PQR", 48, FieldKey::Delete, 0, "PQR", 48, {}},
      {"insert behind the last cell", "PQR", "PQR", 48, FieldKey::Insert, 'X', "PQR", 48, {}},
  };
  for (const Change& c : changes) {
    state::FormGrid grid = gridWith(Title, c.cells);
    const FieldEdit result = edit(grid, Title, c.column, c.key, c.character, screenWith(Title, c.shown));
    EXPECT_EQ(cellsOf(grid, Title, c.cellsAfter.size()), c.cellsAfter) << c.name;
    EXPECT_EQ(result.column, c.columnAfter) << c.name;
    EXPECT_EQ(result.writes, c.writes) << c.name;
  }
}

TEST(FieldEditing, ALoadedTextTurnsToTheNormalColoursWhereAnEditMovesIt) {
  state::FormGrid grid = gridWith(Title, "AAB" + std::string(37, ' '));
  // Deleting the first A puts the second A in its place, so column 8 shows the same letter as
  // before. It is still written, because its colours change from inverse to normal.
  const FieldEdit result =
      edit(grid, Title, 8, FieldKey::Delete, 0, screenWith(Title, "AAB" + std::string(37, ' '), Inverse));
  EXPECT_EQ(result.writes.size(), 40u) << "every cell from the cursor to the last is written in the normal colours";
}

TEST(FieldEditing, DeleteTakesTheShownCharacterIntoTheCell) {
  // A loaded TITLE shows a stored line-drawing character whose cell holds a blank.
  state::FormGrid grid = gridWith(Title, "A B");
  std::vector<terminal::Cell> shown = screenWith(Title, "A\xC4" "B");
  // The character moved into column 8 comes from the screen, not from the grid, so the cell
  // receives the line-drawing character although its neighbour held a blank.
  edit(grid, Title, 8, FieldKey::Delete, 0, shown);
  EXPECT_EQ(cellsOf(grid, Title, 2), "\xC4" "B");
}

}  // namespace
}  // namespace kornix::form
