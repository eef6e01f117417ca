#pragma once

// Every change to a catalogue's files, all or nothing across failures, kills and power cuts: the rollback
// journal, its format and its put-back, the change object, a change of small files kept whole, the import's
// writer and index merge, an index file built in bulk. May use: text, platform, ndx, catalog, index.

#include <optional>

#include "index/index_set.h"
#include "platform/platform_error.h"
#include "store/open_catalog_files.h"
#include "store/rollback_journal.h"

namespace kornix::store {

// One change of the catalogue's files (a save, a deletion toggled), all or nothing across failures, kills and
// power cuts, through the catalogue's rollback journal:
//   1. made, it begins the journal in the file the catalogue keeps for it between changes (`Catalog::journalFile`,
//      so that a save creates and removes no file; a journal left over fails with PlatformError: the catalogue
//      must be recovered first); the index set keeps in it every page its write-backs overwrite, and the data
//      files and the control file every record their writes overwrite, on its first change; the write-backs and
//      the writes wait until the journal is made durable (writesBegin() or done()), so that one flush covers them;
//   2. the caller writes through the catalogue's files as ever, keeping nothing by hand;
//   3. `done()` makes every file durable (side by side) and clears the journal: from then on the change is
//      there, and only then may the user be told so; a flush failing after that is no failure of the change
//      (`unflushed()`);
//   4. a change left without done() (a failure raised) is put back as the journal has it, at once; when even
//      that fails, the journal stays on disk for the next start-up to put back. Every way out of a platform
//      failure opens the catalogue afresh, so nothing cached of the files put back is read again.
class CatalogChange {
 public:
  CatalogChange(store::OpenCatalogFiles& catalog, index::IndexSet& indexes, const platform::DriveMap& drives);
  ~CatalogChange();
  CatalogChange(const CatalogChange&) = delete;
  CatalogChange& operator=(const CatalogChange&) = delete;

  store::RollbackJournal& journal() { return journal_; }
  // Makes what was kept durable, then lets the writes and index write-backs held so far go to their files.
  void writesBegin();
  void done();
  // The failure of the directory flush that follows the journal's removal, after done(): the change is done.
  const std::optional<platform::PlatformError>& unflushed() const { return unflushed_; }

 private:
  void keepRecordChanges(store::RollbackJournal* journal);

  store::OpenCatalogFiles& catalog_;
  index::IndexSet& indexes_;
  store::RollbackJournal journal_;
  bool done_ = false;
  std::optional<platform::PlatformError> unflushed_;
};

}  // namespace kornix::store
