#include "form/entry_save.h"

#include <optional>
#include <string>

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"
#include "form/field_slots.h"
#include "form/form_session.h"
#include "form/save_index_update.h"
#include "form/working_copy.h"
#include "store/catalog_change.h"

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

// A new entry is counted by its save, in the same flush as control record 5, so that it is found after a crash
// or a closed terminal as well as after the form is left.
void writeRecords(state::ProgramState& state, catalog::EntryNumber entry, const catalog::CatalogRecord& record) {
  state::Catalog& catalog = state.catalog;
  if (state.form.mode() == FormMode::NewEntry) {
    catalog.dataFiles.writeNew(entry, record, catalog.control, catalog.lastEntry);
  } else {
    catalog.dataFiles.rewrite(entry, record);
  }
  if (state.form.mode() == FormMode::NewEntry || state.form.mode() == FormMode::EditEntry) {
    catalog.entryNumber += 1;
  }
  if (state.form.mode() == FormMode::NewEntry) countEntriesBeforeEntryNumber(catalog);
}

// A save writes only an entry of the catalogue: an existing one the data file holds or the entry count
// includes, a new one within the highest entry number.
bool mayWrite(const state::ProgramState& state, catalog::EntryNumber entry) {
  const state::Catalog& catalog = state.catalog;
  if (entry == catalog::NoEntry || entry > catalog::HighestEntryNumber) return false;
  return state.form.mode() == FormMode::NewEntry || entry <= catalog.dataFiles.recordCount() ||
         entry <= catalog.entryCount;
}

void refuseSave(state::ProgramState& state, catalog::EntryNumber entry) {
  state.screen().locate(25, 1);
  std::string message = "   ENTRY ";
  message += std::to_string(entry);
  message += " IS NOT IN THE CATALOGUE: NOT SAVED.  Push any key... ";
  state.screen().write(message);
  state.console.waitKey();
}

}  // namespace

SaveOutcome saveEntry(state::ProgramState& state, IndexUpkeep upkeep) {
  state::FormState& form = state.form;
  if (!mayWrite(state, state.catalog.entryNumber)) {
    refuseSave(state, state.catalog.entryNumber);
    return SaveOutcome::Refused;
  }
  form.formPage = 1;
  form.clearPagesDrawn();
  showSaving(state);

  const catalog::EntryNumber entry = state.catalog.entryNumber;
  const catalog::CatalogRecord record = recordFromForm(state);
  const bool indexesInStep =
      upkeep == IndexUpkeep::Update || (upkeep == IndexUpkeep::AsSwitched && state.settings.indexSwitch != 0);
  // An entry of the alphabetical listing is brought in step like any other: the listing goes on from where its
  // old key stood.
  const bool existedBefore = form.mode() != FormMode::NewEntry;
  const auto record32 = static_cast<std::int32_t>(entry);
  std::optional<store::CatalogChange> change(std::in_place, state.catalog, state.indexes, state.platform.drives);
  // The writes and the index write-backs wait for the change: one flush of the journal covers the records and
  // every index page.
  bool recordsWritten = false;
  const auto writeTheRecords = [&] {
    writeRecords(state, entry, record);
    emptyForm(form.grid, state.catalog.level);
    recordsWritten = true;
  };
  int additionStatus = 0;
  if (indexesInStep) {
    const int removalStatus = existedBefore ? removeOldKeysOnSave(state, record32) : 0;
    if (removalStatus != 0) {
      // The user is told and goes on with a key: what is saved so far is done first, the additions are a
      // change of their own.
      writeTheRecords();
      change->done();
      showRemovalFailure(state, removalStatus);
      change.emplace(state.catalog, state.indexes, state.platform.drives);
    }
    additionStatus = addKeysOnSave(state, record, record32);
  }
  if (!recordsWritten) writeTheRecords();
  change->done();
  change.reset();
  if (additionStatus == 0) return SaveOutcome::Saved;
  showAdditionFailure(state, additionStatus);
  return SaveOutcome::IndexFailed;
}

}  // namespace kornix::form
