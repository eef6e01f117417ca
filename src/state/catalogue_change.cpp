#include "state/catalogue_change.h"

#include "catalog/catalog_journal.h"
#include "console/platform_error.h"

namespace kornix::state {

CatalogueChange::CatalogueChange(Catalog& catalog, index::IndexSet& indexes, const console::DriveMap& drives)
    : catalog_(catalog), indexes_(indexes), journal_(catalog::beginCatalogueChange(catalog.names, drives)) {
  indexes_.journalChangesTo(&journal_);
}

CatalogueChange::~CatalogueChange() {
  indexes_.journalChangesTo(nullptr);
  if (done_) return;
  try {
    journal_.rollBack();
  } catch (const console::PlatformError&) {
    // The failure that stopped the change is the one to report; the journal stays for the next start-up.
  }
}

void CatalogueChange::done() {
  catalog_.dataFiles.sync();
  catalog_.control.sync();
  indexes_.sync();
  indexes_.journalChangesTo(nullptr);
  journal_.finish();
  done_ = true;
}

}  // namespace kornix::state
