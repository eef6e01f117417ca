#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/control_file.h"
#include "platform/drive_map.h"
#include "platform/platform_error.h"
#include "store/catalog_journal.h"
#include "store/import_writer.h"
#include "store/rollback_journal.h"

namespace kornix::store {

// What an import changes in a catalogue the program holds, all or nothing, across failures, kills and power
// cuts: before the first change the catalogue's journal keeps the sizes of its data files and control file
// and the control file whole, and is made durable; while the indexes are on, each index file is then kept
// aside under a name of the journal's (renamed, not copied). The entries are written in batches, the data
// files and the control file made durable, the indexes written anew in their places with their new keys; the
// journal's removal is the moment the import is done, and the old indexes go after it. A change that does not
// get there is put back from the journal, in this program or, after a power cut, by the next one: the old
// indexes renamed back, the files the import created removed again. The journal never removes the data file,
// on which the catalogue's lock is taken: a catalogue the import created is left as that empty file by a
// put-back, while this program, putting back its own change, removes it as well.
class ImportChange {
 public:
  // Begins the change of the catalogue (its files may all be missing but the data file). Raises
  // PlatformError.
  // `indexFiles`: the plain names of the catalogue's three index files.
  ImportChange(const platform::DriveMap& drives, const catalog::CatalogNames& names,
               const std::array<std::string, index::IndexSet::Members>& indexFiles, bool withIndexes);
  // Puts everything back unless finish() was reached.
  ~ImportChange();
  ImportChange(const ImportChange&) = delete;
  ImportChange& operator=(const ImportChange&) = delete;

  int level() const { return level_; }
  const catalog::LabelTable& labels() const { return labels_; }

  // Adds an entry; answers its number, NoEntry when the catalogue has no room for another one.
  catalog::EntryNumber add(const catalog::CatalogRecord& fromForm, int status) {
    return writer_->add(fromForm, status);
  }
  // Completes the change, at least one entry added. Raises PlatformError and platform::ExplainedFailure while the change can
  // still be put back; once the journal is removed the import is done, and a failing flush of the directory
  // after that is answered instead.
  [[nodiscard]] std::optional<platform::PlatformError> finish();
  // Puts every file back as it was; what the import created goes.
  void putBack();

 private:
  std::array<std::string, index::IndexSet::Members> indexFiles_;
  bool withIndexes_;
  store::CatalogueFilePaths paths_;
  bool createsCatalogue_ = false;  // the data file is the lock's, made empty, and there is no control file
  store::RollbackJournal journal_;
  std::vector<std::string> originalIndexes_;  // where the indexes' old bytes lie while the import runs
  catalog::ControlFile control_;
  int level_ = 0;
  catalog::LabelTable labels_;
  std::optional<ImportWriter> writer_;
};

}  // namespace kornix::store
