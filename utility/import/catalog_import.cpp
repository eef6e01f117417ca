#include "utility/import/catalog_import.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <functional>
#include <utility>
#include <vector>

#include "catalog/entry_number.h"
#include "catalog/level.h"
#include "platform/side_by_side.h"
#include "store/import_change.h"
#include "utility/catalog_in_use.h"
#include "utility/csv/csv_cell_rules.h"
#include "utility/edits/index_switch.h"
#include "utility/import/import_rows.h"
#include "utility/import/work_ahead.h"
#include "utility/shown_text.h"
#include "utility/stop_signals.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

constexpr const char* NothingImported = "; nothing was imported, the catalogue is as it was";

// Level and labels of the catalogue, read without creating anything.
void peekCatalog(const platform::DriveMap& drives, const CatalogInUse& where, int& level, catalog::LabelTable& labels) {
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
  std::array<std::size_t, Parts> failedAt;  // the row of each part that failed; the parts run in row order
  failedAt.fill(read.count);
  std::vector<std::function<void()>> tasks;
  for (std::size_t part = 0; part < Parts; ++part) {
    tasks.push_back([&, part] {
      std::size_t i = read.count * part / Parts;
      try {
        for (; i < read.count * (part + 1) / Parts; ++i) {
          chunk.entries[i] = layout.entryOf(read.rows[i], read.numbers[i]);
        }
      } catch (...) {
        failedAt[part] = i;
        throw;
      }
    });
  }
  std::copy_n(read.numbers.begin(), read.count, chunk.numbers.begin());
  try {
    platform::runSideBySide(std::move(tasks));
  } catch (...) {
    chunk.count = *std::ranges::min_element(failedAt);
    throw;
  }
  chunk.count = read.count;
}

// Writes the rows of the file into the catalogue as new entries, in three steps side by side: a thread reads
// the file, others turn its rows into entries, and the entries are placed and written in the order of the
// rows. A bad row raises BadRow.
ImportResult writeEntries(ImportReader& reader, const CsvLayout& layout, store::ImportChange& change) {
  WorkAhead<RowChunk> rows([&reader, &layout](RowChunk& chunk) {
    for (chunk.count = 0; chunk.count < RowChunk::Rows && reader.next(chunk.rows[chunk.count], &layout);
         ++chunk.count) {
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
      const catalog::EntryNumber entry = change.add(chunk.entries[i].record, chunk.entries[i].status);
      if (entry == catalog::NoEntry) {
        throw BadRow(chunk.numbers[i],
                     "the catalogue is full: it holds at most " + std::to_string(catalog::HighestEntryNumber) +
                         " entries",
                     false);
      }
      if (result.entries++ == 0) result.first = entry;
      result.last = entry;
      if (std::string& warning = chunk.entries[i].warning; !warning.empty()) {
        if (result.warned++ < BadRowsListed) result.warnings.push_back(std::move(warning));
      }
    }
  }
  return result;
}

// What a failure while writing says: why, then that nothing changed.
std::string writingFailure(const std::exception& error, const CatalogInUse& where) {
  if (dynamic_cast<const UtilityError*>(&error)) return error.what();
  if (const auto* platform = dynamic_cast<const platform::PlatformError*>(&error)) {
    return where.names.dataFile + ": " + platformFailureText(platform->code());
  }
  return "not enough memory";
}

ImportResult importHeld(const platform::DriveMap& drives, const std::string& file, catalog::CatalogLock& lock,
                        UnplainValues unplainValues) {
  const UtilitySettings settings = readSettings(drives);
  const CatalogInUse where = catalogInUse(settings);
  if (where.numberInName) throw UtilityError(where.dataFileName + ": numbers may not be used in a file name");
  // A catalogue that is there is held before anything else; one that is not is created once the file's header
  // has been read.
  holdCatalog(lock, drives, WhenMissing::Refuse);
  int level = 0;
  catalog::LabelTable labels;
  peekCatalog(drives, where, level, labels);

  const std::string path =
      onFile(shownText(file), [&] { return drives.resolve(file, platform::NameSpelling::System); });
  const auto inFile = [&file](auto&& action) {
    try {
      return action();
    } catch (const UtilityError& error) {
      throw UtilityError(namingFile(file, error.what()));
    }
  };
  if (!std::filesystem::is_regular_file(path)) throw UtilityError(shownText(file) + ": the file is not there");
  std::optional<ImportReader> reader;
  std::optional<CsvLayout> layout;
  inFile([&] {
    reader.emplace(path);
    layout.emplace(reader->header(), level, labels, unplainValues);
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
  std::optional<store::ImportChange> change;
  try {
    onFile(where.names.journalFile, [&] { change.emplace(drives, where.names, where.indexFiles, withIndexes); });
    ImportResult result = writeEntries(*reader, *layout, *change);
    stopWhenAsked();
    if (result.entries == 0) {
      change->putBack();
      return result;
    }
    result.unflushed = change->finish();
    return result;
  } catch (const std::exception& error) {
    std::string why = writingFailure(error, where);
    try {
      if (change) change->putBack();
    } catch (const platform::PlatformError& undoing) {
      throw UtilityError(why + "; putting the catalogue back failed too (" + platformFailureText(undoing.code()) +
                         "): it is put back from " + where.names.journalFile + " when it is next opened");
    }
    if (dynamic_cast<const StoppedBySignal*>(&error)) throw;
    if (dynamic_cast<const BadRow*>(&error)) {
      // The file's every bad row is listed, as a check of the whole file lists them.
      inFile([&] { checkRows(path, level, labels, unplainValues); });
      throw UtilityError(namingFile(file, why) + NothingImported);
    }
    throw UtilityError(why + NothingImported);
  }
}

}  // namespace

ImportResult importCatalog(const platform::DriveMap& drives, const std::string& file, catalog::CatalogLock& lock,
                           UnplainValues unplainValues) {
  const StopSignals stopSignals;
  try {
    return importHeld(drives, file, lock, unplainValues);
  } catch (const StoppedBySignal& stopped) {
    throw StoppedBySignal(stopped.signal(), NothingImported);
  }
}

ImportResult importCatalog(const platform::DriveMap& drives, const std::string& file, UnplainValues unplainValues) {
  catalog::CatalogLock lock;
  return importCatalog(drives, file, lock, unplainValues);
}

std::vector<std::string> warningLines(const ImportResult& result) {
  std::vector<std::string> lines = result.warnings;
  if (result.warned > lines.size()) {
    lines.push_back("and " + std::to_string(result.warned - lines.size()) +
                    " more rows whose VALUE a total counts otherwise");
  }
  return lines;
}

}  // namespace kornix::utility
