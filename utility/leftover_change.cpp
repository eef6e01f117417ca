/*
 * Recovers the catalogue from a leftover journal and words the result for the user. Without a
 * journal file it returns before taking the lock.
 */
#include "utility/leftover_change.h"

#include <filesystem>

#include "catalog/catalog_journal.h"
#include "utility/catalog_in_use.h"
#include "utility/utility_error.h"

namespace kornix::utility {

std::string undoLeftoverChange(catalog::CatalogLock& lock, const console::DriveMap& drives) {
  CatalogInUse where;
  try {
    where = catalogInUse(readSettings(drives));
  } catch (const UtilityError&) {
    return {};  // a name that names no catalogue: the command says so, if it needs one
  }
  const std::string& journal = where.names.journalFile;
  std::error_code unknown;
  // symlink_status looks at the name itself, so a journal that is a dangling link still counts as
  // present.
  if (!std::filesystem::exists(std::filesystem::symlink_status(where.path(drives, journal), unknown))) return {};
  // Taken before recovery, as the journal may belong to a change still running.
  holdCatalog(lock, drives, WhenMissing::Refuse);
  if (!onFile(journal, [&] { return catalog::recoverCatalogue(where.names, drives); })) return {};
  return journal + ": a change of the catalogue that did not finish was undone; " + where.names.dataFile +
         " is as it was before it";
}

}  // namespace kornix::utility
