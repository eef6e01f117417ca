#include "form/working_copy.h"

#include <string>
#include <utility>

#include "catalog/level.h"
#include "console/format.h"
#include "form/field_slots.h"
#include "form/form_pages.h"
#include "form/glyphs.h"
#include "index/index_keys.h"

namespace kornix::form {

namespace {

using catalog::Field;

constexpr int NoticeRow = 22;
constexpr int NoticeColumn = 12;
constexpr int StatusRow = 4;
constexpr int StatusColumn = 60;
const std::string NoInformation = " NO INFORMATION HAS BEEN ENTERED ";
const std::string Deleted = " ENTRY DELETED ";

void writeAt(console::Screen& screen, int row, int column, const std::string& text) {
  screen.locate(row, column);
  screen.write(text);
}

// The slot's cells and `FieldText` from the stored field, character by character, sanitised.
void fillSlot(state::FormState& form, const FieldSlot& slot, const std::string& stored) {
  std::string text;
  for (int column = slot.firstColumn; column <= slot.lastColumn; ++column) {
    const auto character = sanitised(static_cast<std::uint8_t>(stored[static_cast<std::size_t>(column - slot.firstColumn)]));
    form.grid.set(slot.gridRow(), column, character);
    text += static_cast<char>(character);
  }
  form.fieldText.set(slot.field, std::move(text));
}

// Status 9 is marked deleted; any other status from 1 to 10 shows the entry plainly; the rest holds no entry.
void showStatus(state::ProgramState& state, int status) {
  console::Screen& screen = state.screen();
  if (status == catalog::entrystatus::Deleted) {
    writeAt(screen, StatusRow, StatusColumn, Deleted);
    return;
  }
  state.normalColours();
  writeAt(screen, StatusRow, StatusColumn, std::string(Deleted.size(), ' '));
  state.inverseColours();
  if (status < 1 || status > 10) writeAt(screen, NoticeRow, NoticeColumn, NoInformation);
}

}  // namespace

std::uint8_t sanitised(std::uint8_t stored) {
  if (stored >= 224 && stored <= 253) return stored;
  if (stored < 32 || stored > 175) return ' ';
  return stored;
}

void loadEntry(state::ProgramState& state, float entryNumber) {
  catalog::CatalogRecord record = state.catalog.dataFiles.read(catalog::recordNumberOf(entryNumber));
  state.catalog.entryNumber = entryNumber;
  writeEntryNumber(state);
  showLoadedEntry(state, std::move(record));
}

void showLoadedEntry(state::ProgramState& state, catalog::CatalogRecord record) {
  console::Screen& screen = state.screen();
  state::FormState& form = state.form;
  writeAt(screen, NoticeRow, NoticeColumn, std::string(35, ' '));
  writeAt(screen, 20, 5, "LOADING... ");
  form.fieldText.clear();

  state.inverseColours();
  for (const FieldSlot& slot : slotsOfPage(1)) {
    const std::string stored = record.field(slot.field);
    fillSlot(form, slot, stored);
    if (slot.field == Field::Title) showStatus(state, record.status());
    writeAt(screen, slot.row, slot.firstColumn, shownText(stored));
  }
  for (int member = 1; member <= index::IndexSet::Members; ++member) {
    form.oldKeys[static_cast<std::size_t>(member - 1)] = record.field(index::keyField(member));
  }
  state.search.addToTotal(console::readNumber(form.fieldText[Field::Value]));
  state.normalColours();

  for (int page : {2, 3}) {
    if (!levelHasPage(state.catalog.level, page)) continue;
    for (const FieldSlot& slot : slotsOfPage(page)) fillSlot(form, slot, record.field(slot.field));
  }
  form.loaded = std::move(record);
  writeAt(screen, 20, 3, std::string(20, ' '));
  form.setPageDrawn(2, false);
  form.setPageDrawn(3, false);
}

void storeSlotTexts(const state::FormGrid& grid, int page, catalog::CatalogRecord& record) {
  for (const FieldSlot& slot : slotsOfPage(page)) record.setField(slot.field, slotText(grid, slot));
}

void emptyForm(state::FormGrid& grid, int level) {
  for (int page = 1; page <= state::FormState::Pages; ++page) {
    if (levelHasPage(level, page)) emptyPage(grid, page);
  }
}

void emptyAllSlots(state::FormGrid& grid) { emptyForm(grid, catalog::ProfessionalLevel); }

}  // namespace kornix::form
