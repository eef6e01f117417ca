#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/data_files.h"
#include "console/dos_path.h"
#include "utility/catalog_in_use.h"

namespace kornix::utility {

// What an import changes, kept so that a failed import can put every file of the catalogue back as it was:
// the lengths of the data files and the records inside them that the import overwrites, the bytes of the
// control file and, while the indexes are on, copies of the index files.
class ImportUndo {
 public:
  // Takes note of the files as they are before the import. Raises UtilityError when that fails.
  ImportUndo(const console::DriveMap& drives, const CatalogInUse& where, int level, bool withIndexes);
  ~ImportUndo();
  ImportUndo(const ImportUndo&) = delete;
  ImportUndo& operator=(const ImportUndo&) = delete;

  // Keeps the records of entry n as they are, before the import writes them (only those inside the files'
  // lengths before the import; what lies beyond is cut away again).
  void keep(catalog::DataFiles& data, std::uint32_t entry);

  // Puts every file back (the catalogue's files must be closed). Raises PlatformError when that fails too.
  void restore();
  // The import is complete: the copies go.
  void discard();

 private:
  struct DataFile {
    std::string path;
    catalog::RecordPart part;
    std::size_t recordLength;
    std::optional<std::uintmax_t> size;  // nothing when the file was not there
  };
  struct KeptEntry {
    std::uint32_t entry;
    catalog::CatalogRecord record;
  };
  struct SavedFile {
    std::string path;
    std::optional<std::string> copy;  // the copy's path, nothing when the file was not there
  };

  std::vector<DataFile> dataFiles_;
  std::vector<KeptEntry> kept_;
  std::string controlPath_;
  std::optional<std::string> controlBytes_;
  std::vector<SavedFile> indexes_;
};

}  // namespace kornix::utility
