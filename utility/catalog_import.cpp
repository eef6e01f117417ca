/*
 * Adds the rows of a CSV file to a catalogue in two passes: the first checks the rows without
 * writing, the second reads the file again and places them. Between the passes the indexes are
 * opened and the undo is set up. While writing, a record is handed to the undo before it changes,
 * then written, linked and indexed. On success the data files, the control file and the indexes
 * are made durable before the undo is discarded; on failure they are closed before the undo
 * restores them.
 */
#include "utility/catalog_import.h"

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "catalog/entry_number.h"
#include "index/index_keys.h"
#include "ndx/index_engine.h"
#include "utility/catalog_in_use.h"
#include "utility/durable_file.h"
#include "utility/import_rows.h"
#include "utility/import_undo.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

// Level and labels of the catalogue, read without creating anything.
void peekCatalog(const console::DriveMap& drives, const CatalogInUse& where, int& level, catalog::LabelTable& labels) {
  const std::string path = where.path(drives, where.names.controlFile);
  // Without a control file, level and labels keep the values the caller gave them; importCatalog
  // starts with level 0 and a default label table.
  if (!std::filesystem::exists(path)) return;
  onFile(where.names.controlFile, [&] {
    catalog::ControlFile control;
    control.open(path);
    level = control.level();
    labels = control.labels();
  });
}

// The three indexes, open while the import adds to them.
class IndexAdder {
 public:
  IndexAdder(const console::DriveMap& drives, const CatalogInUse& where)
      : where_(where), engine_([&drives](const std::string& name, std::string& path) {
          // The engine takes failures as status codes, so a PlatformError is turned into one here
          // instead of passing through the engine.
          try {
            path = drives.resolve(name);
            return ndx::status::Ok;
          } catch (const console::PlatformError&) {
            return ndx::status::PathNotFound;
          }
        }) {
    for (std::size_t k = 0; k < handles_.size(); ++k) {
      const int status = engine_.open(where.indexFiles[k], handles_[k]);
      if (status != ndx::status::Ok) {
        throw UtilityError("the indexes are on, but " + where.indexFiles[k] + " cannot be used: " +
                           indexStatusText(status) + " (rebuild the indexes or switch them off first)");
      }
    }
  }
  ~IndexAdder() { close(); }

  // Adds the entry's keys, blank ones left out.
  void add(const catalog::CatalogRecord& record, std::uint32_t entry) {
    // Members count from 1 and the arrays from 0, so member 1 belongs to handles_[0] and
    // indexFiles[0]. A failure at a later member leaves the keys already added to the earlier
    // indexes; the caller's undo takes them out.
    for (int member = 1; member <= index::IndexSet::Members; ++member) {
      const std::string key = record.field(index::keyField(member));
      if (index::isBlankKey(key)) continue;
      const std::size_t k = static_cast<std::size_t>(member - 1);
      const int status = engine_.add(handles_[k], key, static_cast<std::int32_t>(entry));
      if (status != ndx::status::Ok) {
        throw UtilityError(where_.indexFiles[k] + ": the key of entry " + std::to_string(entry) +
                           " could not be added: " + indexStatusText(status));
      }
    }
  }

  // Closes the indexes; with `durably` the files are made durable too.
  void close(const console::DriveMap* durably = nullptr) {
    for (std::size_t k = 0; k < handles_.size(); ++k) {
      if (handles_[k] == 0) continue;
      engine_.close(handles_[k]);
      // The sync follows the close of the same index, so that it covers whatever the close still
      // writes.
      if (durably) onFile(where_.indexFiles[k], [&] { syncFile(where_.path(*durably, where_.indexFiles[k])); });
    }
  }

 private:
  // A reference, so the CatalogInUse has to outlive the adder.
  const CatalogInUse& where_;
  ndx::IndexEngine engine_;
  std::array<int, index::IndexSet::Members> handles_{};
};

// A row that would be an entry beyond the highest entry number a catalogue holds makes the import fail.
void refuseBeyondTheHighestEntry(std::uint64_t entry) {
  if (entry <= catalog::HighestEntryNumber) return;
  throw UtilityError("the catalogue is full: it holds at most " + std::to_string(catalog::HighestEntryNumber) +
                     " entries, and the rows would go up to entry " + std::to_string(entry));
}

// Writes the entries of the file into the open catalogue as new entries.
ImportResult writeEntries(const std::string& path, std::uint64_t checked, OpenCatalog& catalog, ImportUndo& undo,
                          IndexAdder* indexes) {
  ImportReader reader(path);
  const CsvLayout layout(reader.header(), catalog.level, catalog.labels);
  catalog::DataFiles& data = catalog.data;
  catalog::EntryNumber lastEntry = catalog.control.lastEntry();
  catalog::EntryNumber entryNumber = catalog::countWithinDataFile(catalog.control.entryCount(), data.recordCount()) + 1;
  // With 101 as the starting number and 50 rows, the last row gets at least entry 150, so a
  // catalogue without that room is refused before any entry is written. The caller returns early
  // on 0 rows, so checked - 1 does not wrap.
  refuseBeyondTheHighestEntry(entryNumber + (checked - 1));
  // Linking the first new entry also changes the entry that was last until now, so that one is
  // kept as well.
  undo.keep(data, lastEntry);

  ImportResult result;
  std::vector<std::string> row;
  while (reader.next(row)) {
    const ImportedEntry imported = layout.entryOf(row, reader.row());
    entryNumber = data.firstFree(entryNumber);
    // Checked again for each row, because firstFree may move past occupied numbers and go beyond
    // the first estimate.
    refuseBeyondTheHighestEntry(entryNumber);
    undo.keep(data, entryNumber);
    data.writeNew(entryNumber, imported.record, catalog.control, lastEntry);
    if (imported.status == catalog::entrystatus::Deleted) data.toggleDeleted(entryNumber);
    // Read back after the write, so the keys come from what the data files now hold. Deleted
    // entries get their keys too.
    if (indexes) indexes->add(data.read(entryNumber), entryNumber);
    if (result.entries++ == 0) result.first = entryNumber;
    result.last = entryNumber;
    ++entryNumber;
  }
  // The first pass counted the rows; a different count now means that unchecked content may have
  // been read, and the throw makes the caller undo everything.
  if (result.entries != checked) throw UtilityError("the file changed or could not be read to its end while importing");
  // entryNumber already stands one past the last entry placed: after entry 12 it is 13, and the
  // count becomes 12.
  catalog.control.setEntryCount(entryNumber - 1);
  return result;
}

}  // namespace

ImportResult importCatalog(const console::DriveMap& drives, const std::string& file) {
  const UtilitySettings settings = readSettings(drives);
  const CatalogInUse where = catalogInUse(settings);
  if (where.numberInName) throw UtilityError(where.dataFileName + ": numbers may not be used in a file name");
  int level = 0;
  catalog::LabelTable labels;
  peekCatalog(drives, where, level, labels);

  const std::string path = onFile(file, [&] { return drives.resolve(file, console::NameSpelling::System); });
  const auto inFile = [&file](auto&& action) {
    try {
      return action();
    } catch (const UtilityError& error) {
      throw UtilityError(namingFile(file, error.what()));
    }
  };
  if (!std::filesystem::is_regular_file(path)) throw UtilityError(file + ": the file is not there");
  const std::uint64_t rows = inFile([&] { return checkRows(path, level, labels); });
  // An import without rows ends here, before the undo is set up or a missing catalogue is created.
  if (rows == 0) return {};

  const bool withIndexes = settings.indexSwitch == 1;
  std::optional<IndexAdder> indexes;
  // Opened outside the try block and before the catalogue, so an index that cannot be used stops
  // the import while there is nothing to restore.
  if (withIndexes) indexes.emplace(drives, where);
  // Set up before openCatalog, which may create the catalogue's files.
  ImportUndo undo(drives, where, level, withIndexes);
  OpenCatalog catalog;
  try {
    openCatalog(catalog, drives, WhenMissing::Create);
    ImportResult result = writeEntries(path, rows, catalog, undo, indexes ? &*indexes : nullptr);
    onFile(where.names.dataFile, [&] { catalog.data.sync(); });
    catalog.control.close();
    onFile(where.names.controlFile, [&] { syncFile(where.path(drives, where.names.controlFile)); });
    if (indexes) indexes->close(&drives);
    // Comes after every sync, so a failure in any of them still finds the undo in place.
    undo.discard();
    return result;
  } catch (const std::exception& error) {
    // Everything is closed before the restore, so that no open file writes over what is put back.
    // If the restore itself fails, its error leaves this handler and the message below, that
    // nothing was imported, is not given.
    if (indexes) indexes->close();
    catalog.data.close();
    catalog.control.close();
    onFile(where.names.dataFile, [&] { undo.restore(); });
    std::string why = "not enough memory";
    if (dynamic_cast<const UtilityError*>(&error)) why = error.what();
    if (const auto* platform = dynamic_cast<const console::PlatformError*>(&error)) {
      why = where.names.dataFile + ": " + platformFailureText(platform->code());
    }
    throw UtilityError(why + "; nothing was imported, the catalogue is as it was");
  }
}

}  // namespace kornix::utility
