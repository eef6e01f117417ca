/*
 * Records the state of a catalogue's files ahead of an import and can later write that state back.
 * The constructor takes sizes, control bytes and index copies; keep has to be called for an entry
 * before its records are overwritten, and restore or discard comes at the end. The destructor
 * discards as well, so index copies do not outlive the object once it is constructed.
 */
#include "utility/import_undo.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "catalog/level.h"
#include "console/record_file.h"
#include "utility/durable_file.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace fs = std::filesystem;

namespace {

std::optional<std::uintmax_t> sizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

}  // namespace

ImportUndo::ImportUndo(const console::DriveMap& drives, const CatalogInUse& where, int level, bool withIndexes) {
  const catalog::CatalogNames& names = where.names;
  dataFiles_.push_back({where.path(drives, names.dataFile), catalog::RecordPart::Dat, catalog::DatRecordLength, {}});
  if (catalog::usesSecondFile(level)) {
    dataFiles_.push_back({where.path(drives, names.secondFile), catalog::RecordPart::Da2, catalog::Da2RecordLength, {}});
  }
  if (catalog::usesThirdFile(level)) {
    dataFiles_.push_back({where.path(drives, names.thirdFile), catalog::RecordPart::Da3, catalog::Da3RecordLength, {}});
  }
  for (DataFile& file : dataFiles_) file.size = sizeOf(file.path);

  controlPath_ = where.path(drives, names.controlFile);
  if (fs::exists(controlPath_)) {
    std::ifstream in(controlPath_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) throw UtilityError(names.controlFile + ": cannot be read");
    controlBytes_ = bytes.str();
  }
  if (!withIndexes) return;
  for (const std::string& index : where.indexFiles) {
    SavedFile saved{where.path(drives, index), std::nullopt};
    if (fs::exists(saved.path)) {
      saved.copy = saved.path + ".undo";
      std::error_code error;
      fs::copy_file(saved.path, *saved.copy, fs::copy_options::overwrite_existing, error);
      if (error) throw UtilityError(index + ": cannot be copied before the import: " + error.message());
    }
    indexes_.push_back(std::move(saved));
  }
}

ImportUndo::~ImportUndo() { discard(); }

// Entry numbers count from 1, so the records of entry n begin at (n - 1) * recordLength. With
// records of 100 bytes and a file of 250, entry 3 begins at 200 and is kept, while entry 4 begins
// at 300 and is passed over. One file that reaches the entry is enough to keep it.
void ImportUndo::keep(catalog::DataFiles& data, std::uint32_t entry) {
  for (const KeptEntry& kept : kept_) {
    if (kept.entry == entry) return;  // its bytes from before the import are kept already
  }
  for (const DataFile& file : dataFiles_) {
    if (file.size && std::uintmax_t{entry - 1} * file.recordLength < *file.size) {
      kept_.push_back({entry, data.read(entry)});
      return;
    }
  }
}

void ImportUndo::restore() {
  for (const DataFile& file : dataFiles_) {
    if (!file.size) {
      fs::remove(file.path);
      continue;
    }
    fs::resize_file(file.path, *file.size);
    console::RecordFile records = console::RecordFile::open(file.path, file.recordLength);
    for (const KeptEntry& kept : kept_) {
      // The test is made again for each file, because keep accepts an entry that only one of them
      // reached. Writing it to a shorter file would lengthen that file past the size just
      // restored.
      if (std::uintmax_t{kept.entry - 1} * file.recordLength < *file.size) records.write(kept.entry, kept.record.part(file.part));
    }
    records.sync();
  }
  if (controlBytes_) {
    std::ofstream out(controlPath_, std::ios::binary | std::ios::trunc);
    out << *controlBytes_;
    out.close();
    syncFile(controlPath_);
  } else {
    fs::remove(controlPath_);
  }
  for (SavedFile& saved : indexes_) {
    if (saved.copy) {
      renameDurably(*saved.copy, saved.path);
      // The copy has become the index file itself, so its path is forgotten and a later discard
      // has nothing to remove.
      saved.copy.reset();
    }
  }
}

void ImportUndo::discard() {
  for (SavedFile& saved : indexes_) {
    if (saved.copy) std::remove(saved.copy->c_str());
    saved.copy.reset();
  }
}

}  // namespace kornix::utility
