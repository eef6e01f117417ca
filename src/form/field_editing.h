#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "form/field_slots.h"
#include "state/form_state.h"
#include "terminal/screen.h"

namespace kornix::form {

// The editing keys of a field.
enum class FieldKey {
  Left,       // Left and Backspace: one column left
  Right,      // one column right
  FiveRight,  // Tab
  Type,       // overwrite the cell at the cursor
  Insert,     // in insert mode: the character goes in at the cursor and the rest of the field moves right
  Delete,     // Del: the rest of the field moves left
};

// One cell of the slot's screen row to write, in the normal colours.
struct CellWrite {
  int column;
  std::uint8_t glyph;
  friend bool operator==(const CellWrite&, const CellWrite&) = default;
};

// What one key did to a field.
struct FieldEdit {
  enum class Outcome { Moved, Changed, Bell, Ignored };
  Outcome outcome = Outcome::Ignored;
  int column = 0;  // the cursor column afterwards
  int bells = 0;   // how often the bell sounds
  std::vector<CellWrite> writes;  // only the cells whose look changes
};

// What the form shows of the slot: its screen cells from the first to the last column, and the attribute of the
// normal colours, in which the edit writes.
struct ShownField {
  std::span<const terminal::Cell> cells;
  std::uint8_t normalAttribute;
};

// Applies one editing key to the slot's cells in the grid, the cursor standing at `column` (first column to
// last + 1). `character` is the typed character for Type and Insert. Delete moves the characters as shown on
// the screen, a fill character arriving in its cell as a blank. Insert and Delete at last + 1 do nothing.
FieldEdit editField(state::FormGrid& grid, const FieldSlot& slot, int column, FieldKey key, std::uint8_t character,
                    const ShownField& shown);

}  // namespace kornix::form
