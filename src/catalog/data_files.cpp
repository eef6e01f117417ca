#include "catalog/data_files.h"

#include <utility>

#include "catalog/level.h"

namespace kornix::catalog {
namespace {

bool isTakenForNewEntry(int status) { return status >= 1 && status <= 12; }

}  // namespace

void DataFiles::open(const CatalogNames& names, int level, const console::DriveMap& drives) {
  close();
  console::RecordFile dat = console::RecordFile::open(drives.resolve(names.dataFile), DatRecordLength);
  console::RecordFile da2;
  if (usesSecondFile(level)) da2 = console::RecordFile::open(drives.resolve(names.secondFile), Da2RecordLength);
  console::RecordFile da3;
  if (usesThirdFile(level)) da3 = console::RecordFile::open(drives.resolve(names.thirdFile), Da3RecordLength);
  dat_ = std::move(dat);
  da2_ = std::move(da2);
  da3_ = std::move(da3);
  level_ = level;
}

void DataFiles::close() {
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

console::Record DataFiles::readPart(RecordPart part, std::uint32_t entry) {
  switch (part) {
    case RecordPart::Dat: return dat_.read(entry);
    case RecordPart::Da2: return da2_.isOpen() ? da2_.read(entry) : console::Record(Da2RecordLength);
    case RecordPart::Da3: break;
  }
  return da3_.isOpen() ? da3_.read(entry) : console::Record(Da3RecordLength);
}

CatalogRecord DataFiles::read(std::uint32_t entry) {
  CatalogRecord record = readDat(entry);
  if (da2_.isOpen()) record.setPart(RecordPart::Da2, da2_.read(entry));
  if (da3_.isOpen()) record.setPart(RecordPart::Da3, da3_.read(entry));
  return record;
}

void DataFiles::rewrite(std::uint32_t entry, CatalogRecord record) {
  // The DAT record, whose status word makes the entry one in use, goes last.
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

void DataFiles::writeNew(std::uint32_t entry, const CatalogRecord& fromForm, ControlFile& control,
                         float& lastEntry) {
  const std::uint32_t last = recordNumberOf(lastEntry);
  CatalogRecord lastRecord = readDat(last);
  lastRecord.setNextEntry(static_cast<float>(entry));

  // The new entry is in its files before anything points to it: then the link of the entry written last,
  // then the control record.
  CatalogRecord record = fromForm;
  record.setPart(RecordPart::Dat, lastRecord.part(RecordPart::Dat));
  record.copyFields(fromForm, RecordPart::Dat);
  record.setPreviousEntry(static_cast<float>(last));
  record.setNextEntry(static_cast<float>(entry));
  rewrite(entry, std::move(record));

  if (last != entry) dat_.write(last, lastRecord.part(RecordPart::Dat));
  control.setLastEntry(static_cast<float>(entry));
  lastEntry = static_cast<float>(entry);
}

int DataFiles::toggleDeleted(std::uint32_t entry) {
  CatalogRecord record = readDat(entry);
  record.setStatus(record.status() == entrystatus::Deleted ? entrystatus::Empty : entrystatus::Deleted);
  dat_.write(entry, record.part(RecordPart::Dat));
  return record.status();
}

std::uint32_t DataFiles::firstFree(std::uint32_t start) {
  std::uint32_t entry = start;
  while (isTakenForNewEntry(readDat(entry).status())) ++entry;
  return entry;
}

void DataFiles::sync() {
  for (console::RecordFile* file : {&dat_, &da2_, &da3_}) {
    if (file->isOpen()) file->sync();
  }
}

}  // namespace kornix::catalog
