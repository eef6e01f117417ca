/*
 * Looks for a journal beside the catalogue the settings name and, when there is one, has the store
 * undo the unfinished change before anything reads the data. The outcome comes back as two texts,
 * a full one and a short one for the menu, both empty when there was nothing to do.
 */
#include "utility/leftover_change.h"

#include <filesystem>

#include "store/catalog_journal.h"
#include "store/journal_refused.h"
#include "utility/catalog_in_use.h"
#include "utility/utility_error.h"

namespace kornix::utility {

LeftoverChange putBackLeftoverChange(catalog::CatalogLock& lock, const platform::DriveMap& drives) {
  CatalogInUse where;
  try {
    where = catalogInUse(readSettings(drives));
  } catch (const UtilityError&) {
    return {};  // a name that names no catalogue: the command says so, if it needs one
  }
  const std::string& journal = where.names.journalFile;
  std::error_code unknown;
  // symlink_status looks at the name itself, so a link that leads nowhere still counts as a
  // journal.
  if (!std::filesystem::exists(std::filesystem::symlink_status(where.path(drives, journal), unknown))) return {};
  // The lock is taken only once a journal is there, and before the files are touched.
  holdCatalog(lock, drives, WhenMissing::Refuse);
  // With a number in the catalogue's name no index files are passed on.
  const std::span<const std::string> indexFiles =
      where.numberInName ? std::span<const std::string>() : std::span<const std::string>(where.indexFiles);
  store::RollbackJournal::PutBack found;
  try {
    found = onFile(journal, [&] { return store::putBackLeftoverChange(where.names, drives, indexFiles); });
  } catch (const store::JournalRefused& refused) {
    throw UtilityError(std::string(refused.what()) + " " + refused.whatToDo());
  }
  switch (found.found) {
    case store::RollbackJournal::Found::Nothing:
      return {};
    case store::RollbackJournal::Found::PutBack:
      return {.told = journal + ": a change of the catalogue that did not finish was undone; " + where.names.dataFile +
                      " is as it was before it",
              .menuNote = " UNFINISHED CHANGE UNDONE "};
    case store::RollbackJournal::Found::SetAside:
      break;
  }
  return {.told = journal +
                  ": the journal of a change already finished or undone through another name of its files "
                  "was set aside as " +
                  found.setAsideAs + "; nothing was put back",
          .menuNote = " STALE JOURNAL SET ASIDE "};
}

}  // namespace kornix::utility
