/*
 * Carries entries between catalogue records and the form's cells. A load puts the record into
 * `form.loaded`, derives the field texts from it, and then fills the cells, the old keys and the
 * screen; `storeSlotTexts` goes the other way. `takeLoadedEntry` must run before
 * `showUnseenEntry`, which fills the cells from the texts it prepared.
 */
#include "form/working_copy.h"

#include <array>
#include <string>
#include <utility>

#include "catalog/level.h"
#include "form/field_slots.h"
#include "form/form_pages.h"
#include "form/glyphs.h"
#include "index/index_keys.h"
#include "state/field_text.h"
#include "text/format.h"

namespace kornix::form {

namespace {

using catalog::Field;

constexpr int NoticeRow = 22;
constexpr int NoticeColumn = 12;
constexpr int StatusRow = 4;
constexpr int StatusColumn = 60;
const std::string NoInformation = " NO INFORMATION HAS BEEN ENTERED ";
const std::string Deleted = " ENTRY DELETED ";

// The slot's cells from its `FieldText`, which holds the sanitised characters cell by cell.
void fillSlot(state::FormState& form, const FieldSlot& slot) {
  // The text needs a character for each cell of the slot: columns 20 to 24 take characters 0 to 4.
  const std::string& text = form.fieldText[slot.field];
  for (int column = slot.firstColumn; column <= slot.lastColumn; ++column) {
    form.grid.set(slot.gridRow(), column, static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - slot.firstColumn)]));
  }
}

// `Deleted` is marked so; any other status from 1 to 10 shows the entry plainly; the rest holds no entry.
void showStatus(state::ProgramState& state, int status) {
  terminal::Screen& screen = state.screen();
  if (status == catalog::entrystatus::Deleted) {
    writeAt(screen, StatusRow, StatusColumn, Deleted);
    return;
  }
  state.normalColours();
  // Wipes the deleted notice that an entry shown before may have left.
  writeAt(screen, StatusRow, StatusColumn, std::string(Deleted.size(), ' '));
  // Back to the colours that `showTakenEntry` goes on writing the field texts in.
  state.inverseColours();
  if (status < 1 || status > 10) writeAt(screen, NoticeRow, NoticeColumn, NoInformation);
}

// What a load writes on the screen for the entry the form took: the notices and page 1's stored texts.
void showTakenEntry(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  const catalog::CatalogRecord& record = state.form.loaded;
  // Thirty-five blanks cover the 33 characters of an earlier no-information notice.
  writeAt(screen, NoticeRow, NoticeColumn, std::string(35, ' '));
  writeAt(screen, 20, 5, "LOADING... ");
  state.inverseColours();
  for (const FieldSlot& slot : slotsOfPage(1)) {
    // Tied to one slot of the page, so that the status is shown once, just before the title.
    if (slot.field == Field::Title) showStatus(state, record.status());
    writeAt(screen, slot.row, slot.firstColumn, shownText(record.field(slot.field)));
  }
  state.normalColours();
  // Columns 3 to 22 are cleared, which covers the loading notice in columns 5 to 15.
  writeAt(screen, 20, 3, std::string(20, ' '));
}

// The records the form holds shown as a load shows them, with `EntryNumber` on row 1.
void showNumberedEntry(state::ProgramState& state) {
  takeLoadedEntry(state);
  writeEntryNumber(state);
  showUnseenEntry(state);
}

}  // namespace

void loadEntry(state::ProgramState& state, catalog::EntryNumber entryNumber) {
  // Read first, so that `EntryNumber` still names the previous entry if the read raises an error.
  state.catalog.dataFiles.readInto(entryNumber, state.form.loaded);
  state.catalog.entryNumber = entryNumber;
  showNumberedEntry(state);
}

void showEntry(state::ProgramState& state, const catalog::CatalogRecord& record) {
  state.form.loaded = record;
  showNumberedEntry(state);
}

void showLoadedEntry(state::ProgramState& state, const catalog::CatalogRecord& record) {
  state.form.loaded = record;
  takeLoadedEntry(state);
  showUnseenEntry(state);
}

void takeLoadedEntry(state::ProgramState& state) {
  state::FormState& form = state.form;
  state::takeFieldTexts(form.fieldText, form.loaded, state.catalog.level);
  form.setPageDrawn(2, false);
  form.setPageDrawn(3, false);
}

void showUnseenEntry(state::ProgramState& state) {
  state::FormState& form = state.form;
  // Slots on pages the level lacks keep whatever their cells held.
  for (const FieldSlot& slot : allSlots()) {
    if (levelHasPage(state.catalog.level, slot.page)) fillSlot(form, slot);
  }
  // Taken from the stored bytes, not from the sanitised cells: the removal on a save has to match
  // the keys as the index holds them.
  form.oldKeys = index::keysOf(form.loaded);
  showTakenEntry(state);
}


void storeSlotTexts(const state::FormGrid& grid, int page, catalog::CatalogRecord& record) {
  // Fields of other pages stay as they are in the record, so a whole entry takes a call for each
  // of its pages.
  for (const FieldSlot& slot : slotsOfPage(page)) record.setField(slot.field, slotText(grid, slot));
}

void emptyForm(state::FormGrid& grid, int level) {
  for (int page = 1; page <= state::FormState::Pages; ++page) {
    if (levelHasPage(level, page)) emptyPage(grid, page);
  }
}

// Relies on the professional level having every page, so that no slot is passed over.
void emptyAllSlots(state::FormGrid& grid) { emptyForm(grid, catalog::ProfessionalLevel); }

}  // namespace kornix::form
