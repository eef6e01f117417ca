#include "store/catalog_change.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_error.h"
#include "store/catalog_journal.h"

namespace kornix::store {
namespace {

std::vector<std::string> indexFileNamesOf(const index::IndexSet& indexes) {
  std::vector<std::string> names;
  for (int k = 1; k <= index::IndexSet::Members; ++k) {
    if (!indexes.member(k).fileName.empty()) names.push_back(indexes.member(k).fileName);
  }
  return names;
}

}  // namespace

CatalogChange::CatalogChange(store::OpenCatalogFiles& catalog, index::IndexSet& indexes,
                             const platform::DriveMap& drives)
    : catalog_(catalog),
      indexes_(indexes),
      journal_(store::RollbackJournal::begin(
          drives.resolve(catalog.names.journalFile),
          store::catalogueJournalFiles(catalog.names, drives, indexFileNamesOf(indexes)), catalog.journalFile)) {
  indexes_.journalChangesTo(&journal_);
  keepRecordChanges(&journal_);
}

CatalogChange::~CatalogChange() {
  indexes_.journalChangesTo(nullptr);
  keepRecordChanges(nullptr);
  if (done_) return;
  try {
    journal_.putBack();
  } catch (const platform::PlatformError&) {
    // The failure that stopped the change is the one to report; the journal stays for the next start-up.
  }
}

void CatalogChange::writesBegin() {
  journal_.makeDurable();
  catalog_.dataFiles.writePending();
  catalog_.control.writePending();
  indexes_.writeBack();
}

void CatalogChange::keepRecordChanges(store::RollbackJournal* journal) {
  catalog_.dataFiles.keepChangesIn(journal);
  catalog_.control.keepChangesIn(journal);
}


// What the change wrote is handed to the disk for every file first: the flushes that follow, one after another,
// then wait on the disk about once, not once a file.
void CatalogChange::done() {
  writesBegin();
  catalog_.dataFiles.startSync();
  catalog_.control.startSync();
  indexes_.startSync();
  catalog_.dataFiles.sync();
  catalog_.control.sync();
  indexes_.sync();
  indexes_.journalChangesTo(nullptr);
  keepRecordChanges(nullptr);
  unflushed_ = journal_.finish();
  done_ = true;
}

}  // namespace kornix::store
