/*
 * Turns a catalogue's stored names into paths through the drive map, and begins or plays back the
 * rollback journal at the path found that way. Beginning and recovering resolve the same journal
 * name, so a change that was cut off is found again as long as the drives are mapped alike.
 */
#include "catalog/catalog_journal.h"

#include "console/platform_error.h"

namespace kornix::catalog {

CatalogueFilePaths catalogueFilePaths(const CatalogNames& names, const console::DriveMap& drives,
                                      std::span<const std::string> indexFileNames) {
  CatalogueFilePaths paths{.dataFile = drives.resolve(names.dataFile),
                           .secondFile = drives.resolve(names.secondFile),
                           .thirdFile = drives.resolve(names.thirdFile),
                           .controlFile = drives.resolve(names.controlFile),
                           .journalFile = drives.resolve(names.journalFile),
                           .indexFiles = {}};
  // The paths keep the order of the names given; one name that fails to resolve throws, and no
  // paths are returned.
  for (const std::string& name : indexFileNames) paths.indexFiles.push_back(drives.resolve(name));
  return paths;
}

console::RollbackJournal beginCatalogueChange(const CatalogNames& names, const console::DriveMap& drives) {
  return console::RollbackJournal::begin(drives.resolve(names.journalFile));
}

bool recoverCatalogue(const CatalogNames& names, const console::DriveMap& drives) {
  std::string journal;
  // Only the resolving stands in the try, so a failure while playing back reaches the caller and
  // does not pass for "no journal".
  try {
    journal = drives.resolve(names.journalFile);
  } catch (const console::PlatformError&) {
    return false;  // a drive that is not there holds no journal; opening the catalogue's files tells why
  }
  return console::RollbackJournal::playBack(journal);
}

}  // namespace kornix::catalog
