#pragma once

#include <cstdint>

#include "catalog/catalog_record.h"
#include "state/program_state.h"

namespace kornix::form {

// The character a stored one becomes in the form: 224 to 253 stay; below 32 and above 175 become blanks; the
// rest stay.
std::uint8_t sanitised(std::uint8_t stored);

// Whether a load writes the entry on the screen. A report of many entries loads each one unseen and shows only
// the one on the screen when the screen is next looked at, so that the screen is not written for every entry.
enum class LoadDisplay { Shown, Unseen };

// `LoadEntry`: reads entry n, makes it `EntryNumber`, writes its number on row 1 and shows it (below).
void loadEntry(state::ProgramState& state, catalog::EntryNumber entryNumber, LoadDisplay display = LoadDisplay::Shown);

// `LoadEntry` for an entry whose records are read already: every slot of the level filled from them, sanitised,
// with `FieldText` and `OldKeys`; page 1 shows the stored texts and the status notices; its VALUE counts into
// `TotalValue`. Pages 2 and 3 are drawn afresh at their next visit.
void showLoadedEntry(state::ProgramState& state, catalog::CatalogRecord record);
// What a report needs of the load at once: `FieldText` and `TotalValue`, from the records the form holds.
void takeFieldTexts(state::ProgramState& state);
// The rest of a load made unseen, for the screen to show it: the slots' cells, `OldKeys`, the notices and page
// 1's stored texts.
void showUnseenEntry(state::ProgramState& state);

// The texts of the page's slots into the record's fields, each padded with blanks to the field's width.
void storeSlotTexts(const state::FormGrid& grid, int page, catalog::CatalogRecord& record);

// Empties the cells of page 1 and of the pages the level has.
void emptyForm(state::FormGrid& grid, int level);
// Empties the cells of all 21 slots, whatever the level.
void emptyAllSlots(state::FormGrid& grid);

}  // namespace kornix::form
