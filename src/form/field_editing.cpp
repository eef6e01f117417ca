/*
 * Applies one editing key to a field: editField picks a helper by key, and the helper returns a
 * FieldEdit with the new cursor column, the bells and the cells to write. The grid is changed
 * directly, while the screen is only described in the writes, so the caller has to carry those
 * out. The shown cells therefore stay as they were before the key throughout a call. Moves touch
 * neither grid nor screen.
 */
#include "form/field_editing.h"

#include <string>

#include "form/glyphs.h"

namespace kornix::form {

namespace {

using Outcome = FieldEdit::Outcome;

FieldEdit moveLeft(const FieldSlot& slot, int column) {
  FieldEdit edit;
  edit.column = column - 1;
  if (edit.column < slot.firstColumn) {
    edit.bells = 1;
    edit.column = slot.firstColumn;
  }
  edit.outcome = edit.bells > 0 ? Outcome::Bell : Outcome::Moved;
  return edit;
}

// The cursor stops on the last cell, with a bell for every column it has to come back.
FieldEdit moveRight(const FieldSlot& slot, int column, int step) {
  // With a last column of 20, a step of 5 from 18 gives 23, so three bells and column 20; the
  // outcome is still Moved, so the bells must be read apart from it.
  FieldEdit edit;
  edit.column = column + step;
  while (edit.column > slot.lastColumn) {
    ++edit.bells;
    --edit.column;
  }
  edit.outcome = edit.column != column ? Outcome::Moved : Outcome::Bell;
  return edit;
}

FieldEdit bellOnly(int column) { return {Outcome::Bell, column, 1, {}}; }

// Collects the writes that bring the shown cells to the wanted glyphs.
class RowPainter {
 public:
  RowPainter(const FieldSlot& slot, const ShownField& shown, FieldEdit& edit)
      : slot_(slot), shown_(shown), edit_(edit) {}

  void show(int column, std::uint8_t glyph) {
    const terminal::Cell wanted{glyph, shown_.normalAttribute};
    // The attribute is compared too, so a cell with the right glyph in other colours is written
    // again.
    if (shown_.cells[static_cast<std::size_t>(column - slot_.firstColumn)] != wanted) {
      edit_.writes.push_back({column, glyph});
    }
  }

 private:
  const FieldSlot& slot_;
  const ShownField& shown_;
  FieldEdit& edit_;
};

FieldEdit overwrite(state::FormGrid& grid, const FieldSlot& slot, int column, std::uint8_t character) {
  if (column > slot.lastColumn) return bellOnly(column);
  grid.set(slot.gridRow(), column, character);
  return {Outcome::Changed, column + 1, 0, {{column, glyphOf(character)}}};
}

// With cells 10 to 14 holding ABCDE, X at column 10 gives XABCD: the loop ends at the last column
// and E is lost.
FieldEdit insert(state::FormGrid& grid, const FieldSlot& slot, int column, std::uint8_t character,
                 const ShownField& shown) {
  if (column > slot.lastColumn) return {Outcome::Ignored, column, 0, {}};
  FieldEdit edit{Outcome::Changed, column + 1, 0, {{column, glyphOf(character)}}};
  const int row = slot.gridRow();
  // Read before the cell at the cursor is overwritten; it can be shorter than the cells left, and
  // the rest then become blanks.
  const std::string moved = grid.text(row, column, slot.lastColumn);
  grid.set(row, column, character);
  RowPainter painter(slot, shown, edit);
  std::size_t next = 0;
  for (int k = column + 1; k <= slot.lastColumn; ++k, ++next) {
    if (next < moved.size()) {
      const auto c = static_cast<std::uint8_t>(moved[next]);
      grid.set(row, k, c);
      painter.show(k, glyphOf(c));
    } else {
      grid.set(row, k, ' ');
      painter.show(k, FillCharacter);
    }
  }
  return edit;
}

FieldEdit remove(state::FormGrid& grid, const FieldSlot& slot, int column, const ShownField& shown) {
  if (column > slot.lastColumn) return {Outcome::Ignored, column, 0, {}};
  FieldEdit edit{Outcome::Changed, column, 0, {}};
  RowPainter painter(slot, shown, edit);
  const int row = slot.gridRow();
  for (int k = column; k < slot.lastColumn; ++k) {
    // The neighbour comes from the cells as they were before the key, so the writes collected so
    // far do not disturb it.
    const std::uint8_t glyph = shown.cells[static_cast<std::size_t>(k + 1 - slot.firstColumn)].ch;
    grid.set(row, k, glyph == FillCharacter ? std::uint8_t{' '} : glyph);
    painter.show(k, glyph);
  }
  grid.set(row, slot.lastColumn, ' ');
  painter.show(slot.lastColumn, FillCharacter);
  return edit;
}

}  // namespace

FieldEdit editField(state::FormGrid& grid, const FieldSlot& slot, int column, FieldKey key, std::uint8_t character,
                    const ShownField& shown) {
  switch (key) {
    case FieldKey::Left: return moveLeft(slot, column);
    case FieldKey::Right: return moveRight(slot, column, 1);
    case FieldKey::FiveRight: return moveRight(slot, column, 5);
    case FieldKey::Type: return overwrite(grid, slot, column, character);
    case FieldKey::Insert: return insert(grid, slot, column, character, shown);
    case FieldKey::Delete: return remove(grid, slot, column, shown);
  }
  return {Outcome::Ignored, column, 0, {}};
}

}  // namespace kornix::form
