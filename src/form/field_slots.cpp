/*
 * Holds the fixed layout of the form's three pages and answers where a field lies, which fields a
 * page has and what the grid holds for them. `slotsOfPage` cuts a page out of the one slot table,
 * and the lookup by row, the first cell and the emptying of a page build on it. Reading and
 * emptying turn the screen row into a grid row through `gridRow`.
 */
#include "form/field_slots.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "catalog/level.h"

namespace kornix::form {

namespace {

using catalog::Field;

constexpr std::array<FieldSlot, 21> Slots = {{
    {1, 4, 8, 47, Field::Title},
    {1, 6, 10, 49, Field::Stars},
    {1, 8, 11, 50, Field::Director},
    {1, 10, 14, 27, Field::CatalogNo},
    {1, 12, 7, 31, Field::Renamable1},
    {1, 14, 9, 16, Field::Value},
    {2, 8, 13, 52, Field::Renamable2},
    {2, 10, 11, 50, Field::Renamable3},
    {2, 12, 8, 47, Field::Renamable4},
    {2, 14, 7, 16, Field::Renamable5},
    {2, 16, 7, 14, Field::Renamable6},
    {2, 18, 9, 28, Field::Renamable7},
    {2, 20, 11, 70, Field::Renamable8},
    {2, 22, 11, 70, Field::Renamable9},
    {2, 24, 11, 70, Field::Renamable10},
    {3, 10, 9, 43, Field::Studio},
    {3, 12, 13, 47, Field::Soundtrack},
    {3, 14, 13, 42, Field::Screenplay},
    {3, 16, 10, 25, Field::Comment},
    {3, 18, 7, 20, Field::Time},
    {3, 20, 11, 14, Field::Renamable11},
}};

// The index in `Slots` of each page's first slot, closed by the total. Page 2 runs from 6 up to
// but not including 15, nine slots; a slot added to a page moves every later number.
constexpr std::size_t FirstOfPage[] = {0, 6, 15, 21};

}  // namespace

int FieldSlot::gridRow() const {
  // Page 1 takes even grid rows from 4 to 14, page 2 the odd rows 1 to 17 and page 3 the odd rows
  // 19 to 29.
  switch (page) {
    case 1: return row;
    case 2: return row - 7;
    default: return row + 9;
  }
}

std::span<const FieldSlot> allSlots() { return Slots; }

std::span<const FieldSlot> slotsOfPage(int page) {
  if (page < 1 || page > state::FormState::Pages) throw std::out_of_range("the form has pages 1 to 3");
  const std::size_t first = FirstOfPage[page - 1];
  return std::span<const FieldSlot>(Slots).subspan(first, FirstOfPage[page] - first);
}

const FieldSlot& slotAt(int page, int row) {
  for (const FieldSlot& slot : slotsOfPage(page)) {
    if (slot.row == row) return slot;
  }
  throw std::out_of_range("no field on row " + std::to_string(row) + " of page " + std::to_string(page));
}

const FieldSlot& slotOf(catalog::Field field) {
  const auto found = std::find_if(Slots.begin(), Slots.end(), [field](const FieldSlot& s) { return s.field == field; });
  return *found;  // every field has its slot
}

state::EditCursor firstCellOf(int page) {
  const FieldSlot& first = slotsOfPage(page).front();
  return {first.row, first.firstColumn};
}

bool levelHasPage(int level, int page) {
  switch (page) {
    case 1: return true;
    case 2: return catalog::usesSecondFile(level);
    case 3: return catalog::usesThirdFile(level);
    default: return false;
  }
}

std::string slotText(const state::FormGrid& grid, const FieldSlot& slot) {
  return grid.text(slot.gridRow(), slot.firstColumn, slot.lastColumn);
}

void emptyPage(state::FormGrid& grid, int page) {
  for (const FieldSlot& slot : slotsOfPage(page)) grid.emptyCells(slot.gridRow(), slot.firstColumn, slot.lastColumn);
}

}  // namespace kornix::form
