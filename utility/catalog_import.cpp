#include "utility/catalog_import.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "catalog/level.h"
#include "console/cp437.h"
#include "utility/catalog_in_use.h"
#include "utility/csv.h"
#include "utility/csv_columns.h"
#include "utility/import_change.h"
#include "utility/index_switch.h"
#include "utility/stop_signals.h"
#include "utility/utility_error.h"
#include "utility/work_ahead.h"

namespace kornix::utility {

namespace {

using catalog::Field;

struct ImportedEntry {
  catalog::CatalogRecord record;
  int status = catalog::entrystatus::InUse;
};

// What is wrong with the file itself, as against a failure to write the catalogue.
class CsvFileError : public UtilityError {
 public:
  using UtilityError::UtilityError;
};

// A failure in one row of the file: "row 5: why".
[[noreturn]] void rowFailure(std::uint64_t row, const std::string& why) {
  throw CsvFileError("row " + std::to_string(row) + ": " + why);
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
    if (!in_) throw CsvFileError("the file cannot be read");
  }

  // The header row.
  std::vector<std::string> header() {
    std::vector<std::string> fields;
    if (!next(fields)) throw CsvFileError("the file is empty: it has no header row");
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

// Rows of the file with their numbers, read a chunk at a time.
struct RowChunk {
  static constexpr std::size_t Rows = 2048;
  std::vector<std::vector<std::string>> rows = std::vector<std::vector<std::string>>(Rows);
  std::vector<std::uint64_t> numbers = std::vector<std::uint64_t>(Rows);
  std::size_t count = 0;
};

// The entries of a chunk of rows, with the rows' numbers.
struct EntryChunk {
  std::vector<ImportedEntry> entries = std::vector<ImportedEntry>(RowChunk::Rows);
  std::vector<std::uint64_t> numbers = std::vector<std::uint64_t>(RowChunk::Rows);
  std::size_t count = 0;
};

// Turns rows into entries, parts of the chunk side by side. A bad row ends the chunk before it, and the
// failure of the first bad row is raised.
void convert(const RowChunk& read, const CsvLayout& layout, EntryChunk& chunk) {
  constexpr std::size_t Parts = 3;
  std::array<std::exception_ptr, Parts> failures;
  std::array<std::size_t, Parts> failedAt{};
  {
    std::vector<std::jthread> threads;
    for (std::size_t part = 0; part < Parts; ++part) {
      threads.emplace_back([&, part] {
        std::size_t i = read.count * part / Parts;
        try {
          for (; i < read.count * (part + 1) / Parts; ++i) {
            chunk.entries[i] = layout.entryOf(read.rows[i], read.numbers[i]);
          }
        } catch (...) {
          failures[part] = std::current_exception();
          failedAt[part] = i;
        }
      });
    }
  }
  std::copy_n(read.numbers.begin(), read.count, chunk.numbers.begin());
  for (std::size_t part = 0; part < Parts; ++part) {
    if (failures[part]) {
      chunk.count = failedAt[part];
      std::rethrow_exception(failures[part]);
    }
  }
  chunk.count = read.count;
}

// Writes the rows of the file into the catalogue as new entries, in three steps side by side: a thread reads
// the file, others turn its rows into entries, and the entries are placed and written in the order of the
// rows.
ImportResult writeEntries(ImportReader& reader, const CsvLayout& layout, ImportChange& change) {
  WorkAhead<RowChunk> rows([&reader](RowChunk& chunk) {
    for (chunk.count = 0; chunk.count < RowChunk::Rows && reader.next(chunk.rows[chunk.count]); ++chunk.count) {
      chunk.numbers[chunk.count] = reader.row();
    }
    return chunk.count > 0;
  });
  RowChunk read;
  WorkAhead<EntryChunk> entries([&rows, &read, &layout](EntryChunk& chunk) {
    chunk.count = 0;
    if (!rows.next(read)) return false;
    convert(read, layout, chunk);
    return true;
  });
  ImportResult result;
  EntryChunk chunk;
  while (entries.next(chunk)) {
    stopWhenAsked();
    for (std::size_t i = 0; i < chunk.count; ++i) {
      const std::uint32_t entry = change.add(chunk.entries[i].record, chunk.entries[i].status);
      if (entry == 0) {
        rowFailure(chunk.numbers[i], "the catalogue is full: no entry can have a number above " +
                                         std::to_string(ImportWriter::MaxEntryNumber));
      }
      if (result.entries++ == 0) result.first = entry;
      result.last = entry;
    }
  }
  return result;
}

// What a failure while writing says: why, then that nothing changed (or what is left to be put back).
std::string writingFailure(const std::exception& error, const CatalogInUse& where) {
  if (dynamic_cast<const UtilityError*>(&error)) return error.what();
  if (const auto* platform = dynamic_cast<const console::PlatformError*>(&error)) {
    return where.names.dataFile + ": " + platformFailureText(platform->code());
  }
  return "not enough memory";
}

constexpr const char* NothingImported = "; nothing was imported, the catalogue is as it was";

ImportResult importHeld(const console::DriveMap& drives, const std::string& file, catalog::CatalogLock& lock) {
  const UtilitySettings settings = readSettings(drives);
  const CatalogInUse where = catalogInUse(settings);
  if (where.numberInName) throw UtilityError(where.dataFileName + ": numbers may not be used in a file name");
  // A catalogue that is there is held before anything else; one that is not is created once the file is read.
  holdCatalog(lock, drives, WhenMissing::Refuse);
  int level = 0;
  catalog::LabelTable labels;
  peekCatalog(drives, where, level, labels);

  const std::string path = onFile(file, [&] { return drives.resolve(file); });
  const auto inFile = [&file](auto&& action) {
    try {
      return action();
    } catch (const CsvFileError& error) {
      throw CsvFileError(file + ", " + error.what());
    }
  };
  if (!std::filesystem::is_regular_file(path)) throw UtilityError(file + ": the file is not there");
  std::optional<ImportReader> reader;
  std::optional<CsvLayout> layout;
  inFile([&] {
    reader.emplace(path);
    layout.emplace(reader->header(), level, labels);
  });

  holdCatalog(lock, drives, WhenMissing::Create);
  const bool withIndexes = settings.indexSwitch == 1;
  if (withIndexes) {
    if (const std::vector<std::string> problems = indexFileProblems(drives, where); !problems.empty()) {
      throw UtilityError("the indexes are on, but " + problems.front() +
                         " (rebuild the indexes or switch them off first); nothing was imported");
    }
  }
  // Each row is checked as it is written: a bad one puts back what the rows before it wrote.
  std::optional<ImportChange> change;
  try {
    onFile(where.names.journalFile, [&] { change.emplace(drives, where, withIndexes); });
    ImportResult result = inFile([&] { return writeEntries(*reader, *layout, *change); });
    stopWhenAsked();
    if (result.entries == 0) {
      change->rollBack();
      return result;
    }
    change->finish();
    return result;
  } catch (const std::exception& error) {
    std::string why = writingFailure(error, where);
    try {
      if (change) change->rollBack();
    } catch (const console::PlatformError& undoing) {
      throw UtilityError(why + "; putting the catalogue back failed too (" + platformFailureText(undoing.code()) +
                         "): it is put back from " + where.names.journalFile + " when it is next opened");
    }
    if (dynamic_cast<const StoppedBySignal*>(&error) || dynamic_cast<const CsvFileError*>(&error)) throw;
    throw UtilityError(why + NothingImported);
  }
}

}  // namespace

ImportResult importCatalog(const console::DriveMap& drives, const std::string& file, catalog::CatalogLock& lock) {
  const StopSignals stopSignals;
  try {
    return importHeld(drives, file, lock);
  } catch (const StoppedBySignal& stopped) {
    throw StoppedBySignal(stopped.signal(), NothingImported);
  }
}

ImportResult importCatalog(const console::DriveMap& drives, const std::string& file) {
  catalog::CatalogLock lock;
  return importCatalog(drives, file, lock);
}

}  // namespace kornix::utility
