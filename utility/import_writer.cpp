/*
 * Adds imported entries to the catalogue's data files in batches, chaining each one to the entry
 * before it. New records gather in one buffer per data file; when a batch is full, the bytes it
 * will overwrite go into the rollback journal, the journal is made durable, and only then are the
 * files written. The last entry of the chain stays in memory, because the next one is built from
 * it. A batch that is not full is written only by the closing call.
 */
#include "utility/import_writer.h"

#include <filesystem>

#include "catalog/level.h"
#include "catalog/new_entry.h"
#include "index/index_keys.h"

namespace kornix::utility {

namespace {

// Entries written in one go: a few megabytes at the highest level.
constexpr std::size_t BatchEntries = 8192;

}  // namespace

// A last entry of 0 becomes 1, so that record 1 serves as the one to build on when the chain has
// no entry yet.
ImportWriter::ImportWriter(const catalog::CatalogNames& names, const console::DriveMap& drives, int level,
                           console::RollbackJournal& journal, std::uint32_t entryCount, std::uint32_t lastEntry,
                           bool keys)
    : journal_(journal), gatherKeys_(keys), candidate_(entryCount + 1), lastNumber_(std::max<std::uint32_t>(lastEntry, 1)) {
  const auto openFile = [&](const std::string& name, std::size_t length, catalog::RecordPart part) {
    File file{console::RecordFile::open(drives.resolve(name), length), part, 0, {}};
    // The length before any writing is the border for the journal: bytes below it are old and must
    // be kept, bytes from it on are new.
    file.sizeBefore = std::filesystem::file_size(file.records.path());
    files_.push_back(std::move(file));
  };
  openFile(names.dataFile, catalog::DatRecordLength, catalog::RecordPart::Dat);
  if (catalog::usesSecondFile(level)) openFile(names.secondFile, catalog::Da2RecordLength, catalog::RecordPart::Da2);
  if (catalog::usesThirdFile(level)) openFile(names.thirdFile, catalog::Da3RecordLength, catalog::RecordPart::Da3);
  before_.open(names, catalog::CollectorLevel, drives);
  datRecordsBefore_ = before_.recordCount();
  last_.setPart(catalog::RecordPart::Dat, files_.front().records.read(lastNumber_));
}

std::uint32_t ImportWriter::add(const catalog::CatalogRecord& fromForm, int status) {
  // Beyond the records that were there at the start every number is free, so only lower ones are
  // looked up.
  if (candidate_ <= datRecordsBefore_) candidate_ = before_.firstFree(candidate_);
  if (candidate_ > MaxEntryNumber) return 0;
  const std::uint32_t entry = candidate_++;
  linkLastTo(entry);
  catalog::CatalogRecord record = catalog::newEntryRecord(last_.part(catalog::RecordPart::Dat), fromForm, lastNumber_, entry);
  record.setStatus(status);
  for (File& file : files_) {
    const auto bytes = record.part(file.part).bytes();
    file.batch.insert(file.batch.end(), bytes.begin(), bytes.end());
  }
  batched_.push_back(entry);
  if (gatherKeys_) {
    for (int member = 1; member <= index::IndexSet::Members; ++member) {
      const std::string key = record.field(index::keyField(member));
      if (!index::isBlankKey(key)) keys_[static_cast<std::size_t>(member - 1)].push_back(SortableKey::of(key, entry));
    }
  }
  last_.setPart(catalog::RecordPart::Dat, record.part(catalog::RecordPart::Dat));
  lastNumber_ = entry;
  if (batched_.size() >= BatchEntries) flush();
  return entry;
}

// Makes the last entry point to the new one, in the batch while it still waits there, otherwise in
// the file, as for the first entry added after a flush.
void ImportWriter::linkLastTo(std::uint32_t entry) {
  if (lastNumber_ == entry) return;  // the first entry of a catalogue is written behind itself
  last_.setNextEntry(static_cast<float>(entry));
  const console::Record& dat = last_.part(catalog::RecordPart::Dat);
  File& datFile = files_.front();
  if (!batched_.empty() && batched_.back() == lastNumber_) {
    std::ranges::copy(dat.bytes(), datFile.batch.end() - static_cast<std::ptrdiff_t>(dat.size()));
    return;
  }
  if (keepOld(datFile, std::uint64_t{lastNumber_ - 1} * dat.size(), dat.size())) journal_.makeDurable();
  datFile.records.write(lastNumber_, dat);
}

// Only the part inside the old length is kept: with 1000 bytes before, offset 900 and length 300
// give 100 bytes. False means nothing was journalled, so no durable step is due.
bool ImportWriter::keepOld(File& file, std::uint64_t offset, std::uint64_t length) {
  if (offset >= file.sizeBefore) return false;
  journal_.keepRange(file.records.path(), offset, std::min(length, file.sizeBefore - offset));
  return true;
}

void ImportWriter::flush() {
  // Runs of entries one after another: the records in use skipped while placing them break the batch.
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first place in the batch, entries
  // Entries 5, 6 and 9 give the runs {0, 2} and {2, 1}.
  for (std::size_t place = 0; place < batched_.size(); ++place) {
    if (runs.empty() || batched_[place] != batched_[place - 1] + 1) runs.push_back({place, 0});
    ++runs.back().second;
  }
  bool kept = false;
  for (File& file : files_) {
    const std::size_t length = file.records.recordLength();
    for (const auto& [place, entries] : runs) {
      kept |= keepOld(file, std::uint64_t{batched_[place] - 1} * length, entries * length);
    }
  }
  // One durable step covers the runs of all files, and must come before the first write, or a
  // crash could leave overwritten records without their old bytes.
  if (kept) journal_.makeDurable();
  for (File& file : files_) {
    const std::size_t length = file.records.recordLength();
    for (const auto& [place, entries] : runs) {
      file.records.writeRun(batched_[place], std::span(file.batch).subspan(place * length, entries * length));
    }
    file.batch.clear();
  }
  batched_.clear();
}

void ImportWriter::finish() {
  flush();
  for (File& file : files_) file.records.sync();
}

}  // namespace kornix::utility
