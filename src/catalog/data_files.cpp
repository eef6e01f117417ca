/*
 * Treats up to three files as one store of entries, where the same record number in each file
 * belongs to the same entry. The level given to open decides which companion files take part; one
 * that does not is read as zeros and skipped in writing. Reads can be served from a block of
 * records fetched ahead, provided they ask for the entries in the order announced. The methods
 * that change entries drop that block first, so it cannot serve old bytes, and they order their
 * writes so that an entry is complete before its status or a link shows it.
 */
#include "catalog/data_files.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "catalog/entry_number_sort.h"
#include "catalog/level.h"
#include "catalog/new_entry.h"
#include "platform/platform_error.h"

namespace kornix::catalog {
namespace {

// Covers entries in use (2) and deleted ones (9), so a new entry does not overwrite a deleted one.
// Zero, negative values and values above 12 count as free.
bool isTakenForNewEntry(int status) { return status >= 1 && status <= 12; }

// A record of a file the level does not use.
constexpr std::array<std::uint8_t, std::max(Da2RecordLength, Da3RecordLength)> Zeros{};

}  // namespace

void DataFiles::open(const CatalogNames& names, int level, const platform::DriveMap& drives) {
  close();
  // The files are opened into locals and moved into the members together at the end. If a later
  // one fails, the object stays closed instead of holding some of the files.
  platform::RecordFile dat = platform::RecordFile::open(drives.resolve(names.dataFile), DatRecordLength, DataFileKind);
  platform::RecordFile da2;
  if (usesSecondFile(level)) {
    da2 = platform::RecordFile::open(drives.resolve(names.secondFile), Da2RecordLength, DataFileKind);
  }
  platform::RecordFile da3;
  if (usesThirdFile(level)) {
    da3 = platform::RecordFile::open(drives.resolve(names.thirdFile), Da3RecordLength, DataFileKind);
  }
  dat_ = std::move(dat);
  da2_ = std::move(da2);
  da3_ = std::move(da3);
  level_ = level;
}

void DataFiles::close() {
  forgetReadAhead();
  dat_.close();
  da2_.close();
  da3_.close();
  level_ = 0;
}

CatalogRecord DataFiles::readDat(std::uint32_t entry) {
  CatalogRecord record;
  record.setPart(RecordPart::Dat, dat_.read(entry));
  return record;
}

// Copies the bytes into a record that the caller owns, where viewPart only lends a view.
platform::Record DataFiles::readPart(RecordPart part, std::uint32_t entry) {
  const auto bytes = viewPart(part, entry);
  platform::Record record(bytes.size());
  std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
  return record;
}

std::span<const std::uint8_t> DataFiles::viewPart(RecordPart part, std::uint32_t entry) {
  switch (part) {
    case RecordPart::Dat: return dat_.view(entry);
    case RecordPart::Da2: return da2_.isOpen() ? da2_.view(entry) : std::span(Zeros).first(Da2RecordLength);
    case RecordPart::Da3: break;
  }
  return da3_.isOpen() ? da3_.view(entry) : std::span(Zeros).first(Da3RecordLength);
}

CatalogRecord DataFiles::read(std::uint32_t entry) {
  CatalogRecord record;
  readInto(entry, record);
  return record;
}

void DataFiles::readInto(std::uint32_t entry, CatalogRecord& record) {
  if (takeReadAhead(entry, record)) return;
  for (const RecordPart part : {RecordPart::Dat, RecordPart::Da2, RecordPart::Da3}) {
    record.copyIntoPart(part, viewPart(part, entry));
  }
}

// The record is taken by value because its status words are set here, which must not show in the
// caller's copy.
void DataFiles::rewrite(std::uint32_t entry, CatalogRecord record) {
  forgetReadAhead();
  // The DAT record, whose status word makes the entry one in use, goes last (data files 2).
  if (da2_.isOpen()) {
    record.setDa2Status(entrystatus::InUse);
    da2_.write(entry, record.part(RecordPart::Da2));
  }
  if (da3_.isOpen()) {
    record.setDa3Status(entrystatus::InUse);
    da3_.write(entry, record.part(RecordPart::Da3));
  }
  record.setStatus(entrystatus::InUse);
  dat_.write(entry, record.part(RecordPart::Dat));
}

void DataFiles::writeNew(EntryNumber entry, const CatalogRecord& fromForm, ControlFile& control,
                         EntryNumber& lastEntry) {
  forgetReadAhead();
  // A last entry beyond the end of the file cannot be linked from, so the new entry then stands in
  // for it. With 7 records and entry 8, a stored last entry of 7 is kept, while 900 becomes 8.
  const EntryNumber last = lastEntry <= recordCount() ? lastEntry : entry;
  CatalogRecord lastRecord = readDat(last);
  lastRecord.setNextEntry(entry);

  // The new entry is in its files before anything points to it (data files 3).
  rewrite(entry, newEntryRecord(lastRecord.part(RecordPart::Dat), fromForm, last, entry));

  // When both are the same entry, this write would put the old DAT record back over the new one.
  // Otherwise the old last record gets its link only now, and lastEntry moves on once the control
  // file has taken the number.
  if (last != entry) dat_.write(last, lastRecord.part(RecordPart::Dat));
  control.setLastEntry(entry);
  lastEntry = entry;
}

int DataFiles::toggleDeleted(std::uint32_t entry) {
  forgetReadAhead();
  CatalogRecord record = readDat(entry);
  // Status 9 becomes 0 and every other value becomes 9, so an entry in use (2) that is toggled
  // twice ends as empty, not as in use.
  record.setStatus(record.status() == entrystatus::Deleted ? entrystatus::Empty : entrystatus::Deleted);
  dat_.write(entry, record.part(RecordPart::Dat));
  return record.status();
}

// The search also ends where there is no room left, so the caller must test the result with
// hasRoomFor before writing to it.
EntryNumber DataFiles::firstFree(EntryNumber start) {
  EntryNumber entry = start;
  while (hasRoomFor(entry) && isTakenForNewEntry(readDat(entry).status())) ++entry;
  return entry;
}

// Size of one read-ahead slot: 200 bytes with the DAT file alone, 200 + 340 + 136 = 676 with all
// three.
std::size_t DataFiles::entryBytes() const {
  return DatRecordLength + (da2_.isOpen() ? Da2RecordLength : 0) + (da3_.isOpen() ? Da3RecordLength : 0);
}

// The records lie in the order the entries were given, so that the listing takes them one after another: they
// are read in the order of the entry numbers and each is put in its place.
void DataFiles::readAhead(std::span<const std::uint32_t> entries) {
  // Each entry's number with its place among the entries given, in the order of the numbers.
  std::vector<std::uint64_t> byNumber(entries.size());
  for (std::size_t place = 0; place < entries.size(); ++place) {
    // Number and place travel in one 64-bit value, so after sorting each record can still find its
    // slot. For entries 30 and 10, entry 10 is read first and goes to slot 1.
    byNumber[place] = numberedPlace(entries[place], static_cast<std::uint32_t>(place));
  }
  sortByEntryNumber(byNumber);
  std::vector<std::uint32_t> ascending(entries.size());
  std::transform(byNumber.begin(), byNumber.end(), ascending.begin(), entryOf);

  const std::size_t slot = entryBytes();
  std::uint8_t* part = readAheadStorage(entries.size()).data();
  for (platform::RecordFile* file : {&dat_, &da2_, &da3_}) {
    if (!file->isOpen()) continue;
    file->readEach(ascending, [&](std::size_t sorted, std::span<const std::uint8_t> record) {
      const std::uint32_t place = placeOf(byNumber[sorted]);
      std::copy(record.begin(), record.end(), part + place * slot);
    });
    // Moves on to the next file's share of each slot. With all files open, the DA2 record of place
    // 1 begins at 200 + 676 = 876.
    part += file->recordLength();
  }
  // Set last, so if a read fails the list is still empty and no half-filled slot is handed out.
  ahead_.entries.assign(entries.begin(), entries.end());
}

// The block returned holds no defined contents, and the emptied list keeps it out of use until the
// caller has filled it and announced the entries.
std::span<std::uint8_t> DataFiles::readAheadStorage(std::size_t places) {
  ahead_.entries.clear();
  ahead_.next = 0;
  const std::size_t bytes = places * entryBytes();
  if (ahead_.capacity < bytes) {
    ahead_.bytes.reset();
    ahead_.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    ahead_.capacity = bytes;
  }
  return {ahead_.bytes.get(), bytes};
}

std::span<const std::uint8_t> DataFiles::readAheadRecords(std::size_t place) const {
  const std::size_t slot = entryBytes();
  return {ahead_.bytes.get() + place * slot, slot};
}

// For a caller that filled the storage itself: entries must be in slot order, and 0 marks a slot
// to pass over.
void DataFiles::placedReadAhead(std::vector<std::uint32_t> entries) {
  ahead_.entries = std::move(entries);
  ahead_.next = 0;
}

std::string DataFiles::directory() const {
  const std::string& path = dat_.path();
  const std::size_t slash = path.rfind('/');
  // A bare file name gives ".", "/X" gives "/", and "/a/X" gives "/a".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void DataFiles::forgetReadAhead() {
  ahead_.entries.clear();
  ahead_.next = 0;
  ahead_.bytes.reset();
  ahead_.capacity = 0;
}

bool DataFiles::takeReadAhead(std::uint32_t entry, CatalogRecord& record) {
  while (ahead_.next < ahead_.entries.size() && ahead_.entries[ahead_.next] == 0) ++ahead_.next;
  // Another entry than the one due leaves the position as it is, so the caller reads that one from
  // the files and the sequence can go on afterwards.
  if (ahead_.next >= ahead_.entries.size() || ahead_.entries[ahead_.next] != entry) return false;
  const std::size_t slot = entryBytes();
  std::span<const std::uint8_t> bytes(ahead_.bytes.get() + ahead_.next++ * slot, slot);
  for (const RecordPart part : {RecordPart::Dat, RecordPart::Da2, RecordPart::Da3}) {
    const std::size_t length = record.part(part).size();
    const bool inFiles = part == RecordPart::Dat || (part == RecordPart::Da2 ? da2_.isOpen() : da3_.isOpen());
    // A file that is not open has no bytes in the slot, so its part is zeroed and the remaining
    // bytes are not advanced.
    record.copyIntoPart(part, inFiles ? bytes.first(length) : std::span(Zeros).first(length));
    if (inFiles) bytes = bytes.subspan(length);
  }
  return true;
}

void DataFiles::keepChangesIn(platform::OverwriteKeeper* journal) {
  for (platform::RecordFile* file : {&dat_, &da2_, &da3_}) file->keepChangesIn(journal);
}

void DataFiles::writePending() {
  // The DAT records go last (data files 2).
  for (platform::RecordFile* file : {&da2_, &da3_, &dat_}) {
    if (file->isOpen()) file->writePending();
  }
}

void DataFiles::sync() {
  for (platform::RecordFile* file : {&dat_, &da2_, &da3_}) {
    if (file->isOpen()) file->sync();
  }
}

void DataFiles::startSync() noexcept {
  for (platform::RecordFile* file : {&dat_, &da2_, &da3_}) {
    if (file->isOpen()) file->startSync();
  }
}

}  // namespace kornix::catalog
