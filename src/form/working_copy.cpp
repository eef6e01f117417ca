#include "form/working_copy.h"

#include <array>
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

// Every character as the form holds it: `sanitised` for each code.
const std::array<char, 256> SanitisedCodes = [] {
  std::array<char, 256> codes{};
  for (int code = 0; code < 256; ++code) codes[static_cast<std::size_t>(code)] = static_cast<char>(sanitised(static_cast<std::uint8_t>(code)));
  return codes;
}();

// `FieldText` of the field: the stored characters, sanitised, all its width.
void takeFieldText(state::FieldTexts& texts, const catalog::CatalogRecord& record, catalog::Field field) {
  const catalog::FieldLocation& location = catalog::fieldLocation(field);
  const auto stored = record.part(location.part).bytes().subspan(location.offset, location.width);
  std::string& text = texts.assign(field, std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
  for (char& c : text) c = SanitisedCodes[static_cast<std::uint8_t>(c)];
}

// The slot's cells from its `FieldText`, which holds the sanitised characters cell by cell.
void fillSlot(state::FormState& form, const FieldSlot& slot) {
  const std::string& text = form.fieldText[slot.field];
  for (int column = slot.firstColumn; column <= slot.lastColumn; ++column) {
    form.grid.set(slot.gridRow(), column, static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - slot.firstColumn)]));
  }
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

// What a load writes on the screen for the entry the form took: the notices and page 1's stored texts.
void showTakenEntry(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  const catalog::CatalogRecord& record = state.form.loaded;
  writeAt(screen, NoticeRow, NoticeColumn, std::string(35, ' '));
  writeAt(screen, 20, 5, "LOADING... ");
  state.inverseColours();
  for (const FieldSlot& slot : slotsOfPage(1)) {
    if (slot.field == Field::Title) showStatus(state, record.status());
    writeAt(screen, slot.row, slot.firstColumn, shownText(record.field(slot.field)));
  }
  state.normalColours();
  writeAt(screen, 20, 3, std::string(20, ' '));
}

}  // namespace

std::uint8_t sanitised(std::uint8_t stored) {
  if (stored >= 224 && stored <= 253) return stored;
  if (stored < 32 || stored > 175) return ' ';
  return stored;
}

void loadEntry(state::ProgramState& state, catalog::EntryNumber entryNumber, LoadDisplay display) {
  state.catalog.dataFiles.readInto(entryNumber, state.form.loaded);
  state.catalog.entryNumber = entryNumber;
  takeFieldTexts(state);
  if (display == LoadDisplay::Unseen) return;
  writeEntryNumber(state);
  showUnseenEntry(state);
}

void showLoadedEntry(state::ProgramState& state, catalog::CatalogRecord record) {
  state.form.loaded = std::move(record);
  takeFieldTexts(state);
  showUnseenEntry(state);
}

void takeFieldTexts(state::ProgramState& state) {
  state::FormState& form = state.form;
  for (const FieldSlot& slot : allSlots()) {
    if (levelHasPage(state.catalog.level, slot.page)) {
      takeFieldText(form.fieldText, form.loaded, slot.field);
    } else if (!form.fieldText[slot.field].empty()) {
      form.fieldText.assign(slot.field, {});
    }
  }
  state.search.addToTotal(console::readNumber(form.fieldText[Field::Value]));
  form.setPageDrawn(2, false);
  form.setPageDrawn(3, false);
}

void showUnseenEntry(state::ProgramState& state) {
  state::FormState& form = state.form;
  for (const FieldSlot& slot : allSlots()) {
    if (levelHasPage(state.catalog.level, slot.page)) fillSlot(form, slot);
  }
  for (int member = 1; member <= index::IndexSet::Members; ++member) {
    form.oldKeys[static_cast<std::size_t>(member - 1)] = form.loaded.field(index::keyField(member));
  }
  showTakenEntry(state);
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
