#pragma once

#include <span>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "platform/drive_map.h"
#include "store/journalled_files.h"
#include "store/rollback_journal.h"

namespace kornix::store {

// The catalogue's rollback journal (its companion with extension KXJ, beside the data file): a change of the
// catalogue's files (a save, an import) begins it before its first write and finishes it as its last step
// (console/rollback_journal.h tells how); every program that opens the catalogue recovers it first.

// The paths of the catalogue's files as a change journals them: its data files, control file and journal, and
// the index files named (the index set's names, which this layer does not derive). Fails with PlatformError as
// DriveMap::resolve does.
struct CatalogueFilePaths {
  std::string dataFile;
  std::string secondFile;
  std::string thirdFile;
  std::string controlFile;
  std::string journalFile;
  std::vector<std::string> indexFiles;
};
CatalogueFilePaths catalogueFilePaths(const catalog::CatalogNames& names, const platform::DriveMap& drives,
                                      std::span<const std::string> indexFileNames = {});

// What the catalogue's journal may name, by plain name in its directory: the data files, the control file,
// the index files named and the settings file where it lies beside them, each with the largest size of its
// kind (the data files only grow while a change is under way); an index written anew is kept meanwhile under
// its name with ".kept" added. The data file's owner may own the journal.
store::JournalledFiles catalogueJournalFiles(const catalog::CatalogNames& names, const platform::DriveMap& drives,
                                               std::span<const std::string> indexFileNames);

// Begins a change of the catalogue: its journal, created O_EXCL (a journal left over must be recovered first).
store::RollbackJournal beginCatalogChange(const catalog::CatalogNames& names, const platform::DriveMap& drives,
                                              std::span<const std::string> indexFileNames);

// Puts the catalogue back from a journal left over by a change that was cut off (a power cut, a kill, a failed
// write), before anything of the catalogue is read, and answers what it found, which the caller tells the
// user: a change put back, or a stale journal set aside; the indexes a finished change kept beside the
// catalogue and did not get to remove go too. Call it with the catalogue held (the catalogue lock),
// so that no change in progress is mistaken for one cut off. A name whose drive cannot be found has no
// journal. A journal not put back raises store::JournalRefused.
store::RollbackJournal::PutBack putBackLeftoverChange(const catalog::CatalogNames& names,
                                                      const platform::DriveMap& drives,
                                                      std::span<const std::string> indexFileNames);

}  // namespace kornix::store
