#include "form/entry_save.h"

#include <string>

#include "catalog/catalog_record.h"
#include "form/field_slots.h"
#include "form/save_index_update.h"
#include "form/working_copy.h"

namespace kornix::form {

namespace {

using state::FormMode;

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

void writeRecords(state::ProgramState& state, catalog::EntryNumber entry, const catalog::CatalogRecord& record) {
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

}  // namespace

SaveOutcome saveEntry(state::ProgramState& state, IndexUpkeep upkeep) {
  state::FormState& form = state.form;
  form.formPage = 1;
  form.clearPagesDrawn();
  showSaving(state);

  const catalog::EntryNumber entry = state.catalog.entryNumber;
  const catalog::CatalogRecord record = recordFromForm(state);
  writeRecords(state, entry, record);
  if (form.mode() == FormMode::NewEntry || form.mode() == FormMode::EditEntry) state.catalog.entryNumber += 1;
  emptyForm(form.grid, state.catalog.level);

  if (upkeep == IndexUpkeep::Skip || (upkeep == IndexUpkeep::AsSwitched && state.settings.indexSwitch == 0)) {
    return SaveOutcome::Saved;
  }
  // An entry of the alphabetical listing is brought in step like any other: the listing goes on from where its
  // old key stood.
  const bool existedBefore = form.mode() != FormMode::NewEntry;
  return updateIndexesOnSave(state, record, static_cast<std::int32_t>(entry), existedBefore) ? SaveOutcome::Saved
                                                                                           : SaveOutcome::IndexFailed;
}

}  // namespace kornix::form
