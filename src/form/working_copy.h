#pragma once

#include <cstdint>

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"
#include "state/program_state.h"

namespace kornix::form {

// `LoadEntry`: reads entry n, makes it `EntryNumber`, writes its number on row 1 and shows it (below). A search
// counts the VALUE of what it presents into `TotalValue` itself.
void loadEntry(state::ProgramState& state, catalog::EntryNumber entryNumber);
// The same for the records of `EntryNumber` read already (a search's match).
void showEntry(state::ProgramState& state, const catalog::CatalogRecord& record);

// `LoadEntry` for an entry whose records are read already, without its number: every slot of the level filled
// from them, sanitised, with `FieldText` and `OldKeys`; page 1 shows the stored texts and the status notices.
// Pages 2 and 3 are drawn afresh at their next visit.
void showLoadedEntry(state::ProgramState& state, const catalog::CatalogRecord& record);
// The first part of a load: the records the form holds give `FieldText`, and pages 2 and 3 are to be drawn again.
void takeLoadedEntry(state::ProgramState& state);
// The rest of a load, for the screen to show it: the slots' cells, `OldKeys`, the notices and page 1's stored
// texts.
void showUnseenEntry(state::ProgramState& state);

// The texts of the page's slots into the record's fields, each padded with blanks to the field's width.
void storeSlotTexts(const state::FormGrid& grid, int page, catalog::CatalogRecord& record);

// Empties the cells of page 1 and of the pages the level has.
void emptyForm(state::FormGrid& grid, int level);
// Empties the cells of all 21 slots, whatever the level.
void emptyAllSlots(state::FormGrid& grid);

}  // namespace kornix::form
