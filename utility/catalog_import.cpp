#include "utility/catalog_import.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "catalog/level.h"
#include "console/cp437.h"
#include "index/index_keys.h"
#include "ndx/index_engine.h"
#include "utility/catalog_in_use.h"
#include "utility/csv.h"
#include "utility/csv_columns.h"
#include "utility/durable_file.h"
#include "utility/import_undo.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

using catalog::Field;

struct ImportedEntry {
  catalog::CatalogRecord record;
  int status = catalog::entrystatus::InUse;
};

// A failure in one row of the file: "row 5: why".
[[noreturn]] void rowFailure(std::uint64_t row, const std::string& why) {
  throw UtilityError("row " + std::to_string(row) + ": " + why);
}

std::string withoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string withoutBlanksAround(const std::string& text) {
  std::string kept = withoutTrailingBlanks(text);
  return kept.erase(0, kept.find_first_not_of(' '));
}

// A cell (UTF-8) in code page 437; refuses what the page cannot hold.
std::string cp437Cell(const std::string& cell, std::uint64_t row, const std::string& column) {
  const console::StrictCp437 converted = console::utf8ToCp437Strictly(cell);
  if (converted.complete) return converted.text;
  if (!converted.refused) rowFailure(row, column + " is not UTF-8 text");
  const auto lead = static_cast<unsigned char>(cell[converted.stoppedAt]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;  // bytes of the refused UTF-8 character
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*converted.refused));
  rowFailure(row, column + " holds the character \"" + cell.substr(converted.stoppedAt, length) + "\" (" + code +
                      "), which code page 437 cannot hold");
}

// The columns of the file as its header names them, for a catalogue of the given level and labels.
class CsvLayout {
 public:
  CsvLayout(const std::vector<std::string>& header, int level, const catalog::LabelTable& labels) {
    width_ = header.size();
    const std::vector<Field> fields = fieldsOfLevel(level);
    std::vector<Field> seen;
    for (std::size_t column = 0; column < header.size(); ++column) {
      const std::string name = cp437Cell(header[column], 1, "column " + std::to_string(column + 1));
      const std::string shown = "column " + std::to_string(column + 1) + " (\"" + header[column] + "\")";
      if (isColumn(name, EntryColumn)) continue;
      if (isColumn(name, StatusColumn)) {
        if (status_) rowFailure(1, shown + ": there is a STATUS column already");
        status_ = column;
        continue;
      }
      const std::optional<Field> field = fieldNamed(name, labels);
      if (!field) rowFailure(1, shown + ": no field of this catalogue has that name");
      if (std::ranges::find(fields, *field) == fields.end()) {
        rowFailure(1, shown + ": the catalogue's level " + std::string(catalog::levelName(level)) +
                          " has no such field");
      }
      if (std::ranges::find(seen, *field) != seen.end()) rowFailure(1, shown + ": that field has a column already");
      seen.push_back(*field);
      columns_.push_back({column, *field, std::string(header[column])});
    }
  }

  ImportedEntry entryOf(const std::vector<std::string>& row, std::uint64_t rowNumber) const {
    if (row.size() != width_) {
      rowFailure(rowNumber, std::to_string(row.size()) + " fields, but the header has " + std::to_string(width_));
    }
    ImportedEntry entry;
    for (const Column& column : columns_) {
      const std::string text = withoutTrailingBlanks(cp437Cell(row[column.index], rowNumber, column.name));
      const std::size_t width = catalog::fieldLocation(column.field).width;
      if (text.size() > width) {
        rowFailure(rowNumber, column.name + " has " + std::to_string(text.size()) + " characters, the field holds " +
                                  std::to_string(width));
      }
      entry.record.setField(column.field, text);
    }
    if (status_) {
      const std::string status = withoutBlanksAround(row[*status_]);
      if (status == "2") {
        entry.status = catalog::entrystatus::InUse;
      } else if (status == "9") {
        entry.status = catalog::entrystatus::Deleted;
      } else {
        rowFailure(rowNumber, "STATUS is \"" + status + "\"; it must be 2 (in use) or 9 (deleted)");
      }
    }
    return entry;
  }

 private:
  struct Column {
    std::size_t index;
    Field field;
    std::string name;
  };
  std::size_t width_ = 0;
  std::optional<std::size_t> status_;
  std::vector<Column> columns_;
};

// Reads the file's rows one at a time, each checked against the layout of its header.
class ImportReader {
 public:
  explicit ImportReader(const std::string& path) : in_(path, std::ios::binary), reader_(in_) {
    if (!in_) throw UtilityError("the file cannot be read");
  }

  // The header row.
  std::vector<std::string> header() {
    std::vector<std::string> fields;
    if (!next(fields)) throw UtilityError("the file is empty: it has no header row");
    return fields;
  }

  // The next row that is not empty; false at the end.
  bool next(std::vector<std::string>& fields) {
    try {
      while (reader_.next(fields)) {
        if (!fields.empty()) return true;
      }
    } catch (const CsvError& error) {
      rowFailure(error.row(), error.what());
    }
    return false;
  }
  std::uint64_t row() const { return reader_.row(); }

 private:
  std::ifstream in_;
  CsvReader reader_;
};

// Level and labels of the catalogue, read without creating anything.
void peekCatalog(const console::DriveMap& drives, const CatalogInUse& where, int& level, catalog::LabelTable& labels) {
  const std::string path = where.path(drives, where.names.controlFile);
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
      if (durably) onFile(where_.indexFiles[k], [&] { syncFile(where_.path(*durably, where_.indexFiles[k])); });
    }
  }

 private:
  const CatalogInUse& where_;
  ndx::IndexEngine engine_;
  std::array<int, index::IndexSet::Members> handles_{};
};

// Checks every row of the file against its header; answers how many entries it holds.
std::uint64_t checkRows(const std::string& path, int level, const catalog::LabelTable& labels) {
  ImportReader reader(path);
  const CsvLayout layout(reader.header(), level, labels);
  std::vector<std::string> row;
  std::uint64_t entries = 0;
  while (reader.next(row)) {
    layout.entryOf(row, reader.row());
    ++entries;
  }
  return entries;
}

// Writes the entries of the file into the open catalogue as new entries.
ImportResult writeEntries(const std::string& path, std::uint64_t checked, OpenCatalog& catalog, ImportUndo& undo,
                          IndexAdder* indexes) {
  ImportReader reader(path);
  const CsvLayout layout(reader.header(), catalog.level, catalog.labels);
  catalog::DataFiles& data = catalog.data;
  catalog::EntryNumber lastEntry = catalog.control.lastEntry();
  catalog::EntryNumber entryNumber = catalog.control.entryCount() + 1;
  undo.keep(data, lastEntry);

  ImportResult result;
  std::vector<std::string> row;
  while (reader.next(row)) {
    const ImportedEntry imported = layout.entryOf(row, reader.row());
    entryNumber = data.firstFree(entryNumber);
    undo.keep(data, entryNumber);
    data.writeNew(entryNumber, imported.record, catalog.control, lastEntry);
    if (imported.status == catalog::entrystatus::Deleted) data.toggleDeleted(entryNumber);
    if (indexes) indexes->add(data.read(entryNumber), entryNumber);
    if (result.entries++ == 0) result.first = entryNumber;
    result.last = entryNumber;
    ++entryNumber;
  }
  if (result.entries != checked) throw UtilityError("the file changed or could not be read to its end while importing");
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
      throw UtilityError(file + ", " + error.what());
    }
  };
  if (!std::filesystem::is_regular_file(path)) throw UtilityError(file + ": the file is not there");
  const std::uint64_t rows = inFile([&] { return checkRows(path, level, labels); });
  if (rows == 0) return {};

  const bool withIndexes = settings.indexSwitch == 1;
  std::optional<IndexAdder> indexes;
  if (withIndexes) indexes.emplace(drives, where);
  ImportUndo undo(drives, where, level, withIndexes);
  OpenCatalog catalog;
  try {
    openCatalog(catalog, drives, WhenMissing::Create);
    ImportResult result = writeEntries(path, rows, catalog, undo, indexes ? &*indexes : nullptr);
    onFile(where.names.dataFile, [&] { catalog.data.sync(); });
    catalog.control.close();
    onFile(where.names.controlFile, [&] { syncFile(where.path(drives, where.names.controlFile)); });
    if (indexes) indexes->close(&drives);
    undo.discard();
    return result;
  } catch (const std::exception& error) {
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
