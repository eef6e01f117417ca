/*
 * Wraps a write to the given files in a journal that can put them back.
 */
#include "utility/journalled_change.h"

#include "catalog/catalog_journal.h"
#include "utility/durable_file.h"

namespace kornix::utility {

void changeThroughJournal(const CatalogInUse& where, const console::DriveMap& drives,
                          const std::vector<std::string>& paths, const std::function<void()>& change) {
  console::RollbackJournal journal = catalog::beginCatalogueChange(where.names, drives);
  try {
    for (const std::string& path : paths) journal.keepWholeFile(path);
    journal.makeDurable();
    change();
    for (const std::string& path : paths) syncFile(path);
  } catch (...) {
    // A failed sync lands here too, since the journal may be finished only once the new contents
    // are on disk.
    journal.rollBack();
    throw;
  }
  journal.finish();
}

}  // namespace kornix::utility
