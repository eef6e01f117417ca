#include "form/entry_save.h"

#include <string>

#include "catalog/catalog_record.h"
#include "console/format.h"
#include "form/field_slots.h"
#include "form/working_copy.h"
#include "index/index_keys.h"
#include "index/key_updates.h"

namespace kornix::form {

namespace {

using state::FormMode;

constexpr int MessageColumn = 47;
constexpr int MessageWidth = 32;

void showSaving(state::ProgramState& state) {
  state.screen().locate(25, 1);
  state.screen().write("   SAVING ENTRY " + std::string(30, ' '));
}

// The DAT, DA2 and DA3 records of the entry as the form holds it.
catalog::CatalogRecord recordFromForm(const state::ProgramState& state) {
  catalog::CatalogRecord record =
      state.form.mode() == FormMode::NewEntry ? catalog::CatalogRecord() : state.form.loaded;
  for (int page = 1; page <= state::FormState::Pages; ++page) {
    if (levelHasPage(state.catalog.level, page)) storeSlotTexts(state.form.grid, page, record);
  }
  return record;
}

void writeRecords(state::ProgramState& state, std::uint32_t entry, const catalog::CatalogRecord& record) {
  state::Catalog& catalog = state.catalog;
  if (state.form.mode() == FormMode::NewEntry) {
    catalog.dataFiles.writeNew(entry, record, catalog.control, catalog.lastEntry);
    catalog.dataFiles.sync();
    catalog.control.sync();
  } else {
    catalog.dataFiles.rewrite(entry, record);
    catalog.dataFiles.sync();
  }
}

index::EntryKeys keysOf(const catalog::CatalogRecord& record) {
  index::EntryKeys keys;
  for (int member = 1; member <= index::IndexSet::Members; ++member) {
    keys[static_cast<std::size_t>(member - 1)] = record.field(index::keyField(member));
  }
  return keys;
}

void clearIndexMessages(console::Screen& screen) {
  for (int row = 19; row <= 22; ++row) {
    screen.locate(row, MessageColumn);
    screen.write(std::string(MessageWidth, ' '));
  }
}

// The old keys could not all be removed: the user is told, and the save goes on.
void showRemovalFailure(state::ProgramState& state, int status) {
  console::Screen& screen = state.screen();
  screen.locate(19, 1);
  screen.writeLine("7270 - INDEXING PROBLEM - CAN NOT DELETE EXISTING INDEX ENTRY.");
  screen.writeLine("INDEXING ERROR CODE " + console::plainNumber(status));
  screen.writeLine();
  screen.write("Push any key to complete catalog changes... ");
  state.console.waitKey();
  state.indexes.indexStatus = 0;
}

void showAdditionFailure(state::ProgramState& state, int status) {
  console::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"7470 - INDEXING PROBLEM - ENTRY WAS SAVED IN CATALOG, BUT NOT IN INDEX.", ""});
  screen.writeLines({"INDEXING ERROR CODE " + console::plainNumber(status), ""});
  screen.write("Push any key for menu... ");
  state.console.waitKey();
}

// `RemoveOldKeys` for an entry that existed before, then `AddEntryKeys`.
SaveOutcome updateIndexes(state::ProgramState& state, const catalog::CatalogRecord& saved, std::int32_t entry) {
  if (state.settings.indexSwitch == 0) return SaveOutcome::Saved;
  if (state.form.mode() != FormMode::NewEntry) {
    const index::Removal removal = index::removeOldKeys(state.indexes, state.form.oldKeys, entry);
    if (removal.keyNotFound) clearIndexMessages(state.screen());
    if (removal.status != 0) showRemovalFailure(state, removal.status);
  }
  const int status = index::addEntryKeys(state.indexes, keysOf(saved), entry);
  if (status == 0) return SaveOutcome::Saved;
  showAdditionFailure(state, status);
  return SaveOutcome::IndexFailed;
}

}  // namespace

SaveOutcome saveEntry(state::ProgramState& state) {
  state::FormState& form = state.form;
  form.formPage = 1;
  form.clearPagesDrawn();
  showSaving(state);

  const std::uint32_t entry = catalog::recordNumberOf(state.catalog.entryNumber);
  const catalog::CatalogRecord record = recordFromForm(state);
  writeRecords(state, entry, record);
  if (form.mode() == FormMode::NewEntry || form.mode() == FormMode::EditEntry) state.catalog.entryNumber += 1;
  emptyForm(form.grid, state.catalog.level);

  // An entry of the alphabetical listing is brought in step like any other: the listing goes on from where its
  // old key stood.
  return updateIndexes(state, record, static_cast<std::int32_t>(entry));
}

}  // namespace kornix::form
