#include "state/catalogue_change.h"

#include <exception>
#include <future>
#include <string>
#include <vector>

#include "catalog/catalog_journal.h"
#include "console/platform_error.h"

namespace kornix::state {
namespace {

std::vector<std::string> indexFileNamesOf(const index::IndexSet& indexes) {
  std::vector<std::string> names;
  for (int k = 1; k <= index::IndexSet::Members; ++k) {
    if (!indexes.member(k).fileName.empty()) names.push_back(indexes.member(k).fileName);
  }
  return names;
}

}  // namespace

CatalogueChange::CatalogueChange(Catalog& catalog, index::IndexSet& indexes, const console::DriveMap& drives)
    : catalog_(catalog),
      indexes_(indexes),
      journal_(console::RollbackJournal::begin(drives.resolve(catalog.names.journalFile),
                                               catalog::catalogueJournalFiles(catalog.names, drives,
                                                                              indexFileNamesOf(indexes)),
                                               catalog.journalFile)) {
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

void CatalogueChange::writesBegin() {
  journal_.makeDurable();
  indexes_.writeBack();
}

// The files are flushed side by side: the flushes wait on the disk, not on each other. The first failure, in
// the order data files, control file, indexes, is the one raised, once every flush has returned.
void CatalogueChange::done() {
  writesBegin();
  {
    std::future<void> control = std::async(std::launch::async, [this] { catalog_.control.sync(); });
    std::future<void> indexes = std::async(std::launch::async, [this] { indexes_.sync(); });
    std::exception_ptr failure;
    try {
      catalog_.dataFiles.sync();
    } catch (...) {
      failure = std::current_exception();
    }
    for (std::future<void>* flush : {&control, &indexes}) {
      try {
        flush->get();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  }
  indexes_.journalChangesTo(nullptr);
  unflushed_ = journal_.finish();
  done_ = true;
}

}  // namespace kornix::state
