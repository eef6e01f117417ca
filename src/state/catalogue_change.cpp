#include "state/catalogue_change.h"

#include <exception>
#include <functional>
#include <future>
#include <string>
#include <system_error>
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

// Runs the flushes, the first on this thread and each other on one of its own (or here, when no thread can be
// had), and raises the first failure in their order once every one has returned.
void flushSideBySide(const std::vector<std::function<void()>>& flushes) {
  std::vector<std::future<void>> others;
  std::exception_ptr failure;
  const auto run = [&failure](const std::function<void()>& flush) {
    try {
      flush();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  for (std::size_t n = 1; n < flushes.size(); ++n) {
    try {
      others.push_back(std::async(std::launch::async, flushes[n]));
    } catch (const std::system_error&) {
      others.push_back(std::async(std::launch::deferred, flushes[n]));
    }
  }
  if (!flushes.empty()) run(flushes.front());
  for (std::future<void>& other : others) run([&other] { other.get(); });
  if (failure) std::rethrow_exception(failure);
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
  keepRecordChanges(&journal_);
}

CatalogueChange::~CatalogueChange() {
  indexes_.journalChangesTo(nullptr);
  keepRecordChanges(nullptr);
  if (done_) return;
  try {
    journal_.rollBack();
  } catch (const console::PlatformError&) {
    // The failure that stopped the change is the one to report; the journal stays for the next start-up.
  }
}

void CatalogueChange::writesBegin() {
  journal_.makeDurable();
  catalog_.dataFiles.writePending();
  catalog_.control.writePending();
  indexes_.writeBack();
}

void CatalogueChange::keepRecordChanges(console::RollbackJournal* journal) {
  catalog_.dataFiles.keepChangesIn(journal);
  catalog_.control.keepChangesIn(journal);
}


// The files are flushed side by side: each flush waits on the disk, not on the others.
void CatalogueChange::done() {
  writesBegin();
  std::vector<std::function<void()>> flushes = catalog_.dataFiles.syncs();
  flushes.emplace_back([this] { catalog_.control.sync(); });
  for (std::function<void()>& flush : indexes_.syncs()) flushes.push_back(std::move(flush));
  flushSideBySide(flushes);
  indexes_.journalChangesTo(nullptr);
  keepRecordChanges(nullptr);
  unflushed_ = journal_.finish();
  done_ = true;
}

}  // namespace kornix::state
