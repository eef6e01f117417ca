#pragma once

#include <span>
#include <string>

#include "catalog/catalog_record.h"
#include "state/form_state.h"

namespace kornix::form {

// `FieldSlot`: where an editable field lies on its form page. Its cells are the screen columns from the first to
// the last; the left marker stands in the column before them, the right marker in the column after. The cells
// are kept in the `FormGrid` row of the slot: its screen row on page 1, the screen row less 7 on page 2 and
// plus 9 on page 3, so that the slots of the three pages never share a grid row.
struct FieldSlot {
  int page;
  int row;
  int firstColumn;
  int lastColumn;
  catalog::Field field;

  int width() const { return lastColumn - firstColumn + 1; }
  int gridRow() const;
};

// The 21 slots in the order of the form's pages, each page from its top row down (also the order in which a
// search reads and tests its criteria).
std::span<const FieldSlot> allSlots();
// The slots of page 1, 2 or 3, from the top row down.
std::span<const FieldSlot> slotsOfPage(int page);
// The slot on a row of a page; std::out_of_range when there is none.
const FieldSlot& slotAt(int page, int row);
const FieldSlot& slotOf(catalog::Field field);
// The cursor on the first cell of the page's first field (TITLE, renamable field 2, STUDIO).
state::EditCursor firstCellOf(int page);

// Page 1 at every level, page 2 when the stored level is above 2, page 3 when it is above 4.
bool levelHasPage(int level, int page);

// The text of the slot's field in the grid: its cells joined, an empty cell adding nothing.
std::string slotText(const state::FormGrid& grid, const FieldSlot& slot);
// Every cell of the slots of the page becomes empty; the screen is not changed.
void emptyPage(state::FormGrid& grid, int page);

}  // namespace kornix::form
