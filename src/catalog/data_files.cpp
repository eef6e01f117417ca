#include "catalog/data_files.h"

#include <utility>
#include <vector>

#include "catalog/level.h"
#include "console/platform_error.h"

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

CatalogRecord DataFiles::read(std::uint32_t entry) {
  CatalogRecord record = readDat(entry);
  if (da2_.isOpen()) record.setPart(RecordPart::Da2, da2_.read(entry));
  if (da3_.isOpen()) record.setPart(RecordPart::Da3, da3_.read(entry));
  return record;
}

void DataFiles::rewrite(std::uint32_t entry, CatalogRecord record) {
  // The DAT record, whose status word makes the entry one in use, goes last. When a record cannot be written,
  // those written before it are put back, so that the entry is never left half saved.
  std::vector<std::pair<console::RecordFile*, console::RecordFile::Snapshot>> written;
  const auto writePart = [&](console::RecordFile& file, RecordPart part) {
    console::RecordFile::Snapshot before = file.snapshot(entry);
    file.write(entry, record.part(part));
    written.emplace_back(&file, std::move(before));
  };
  try {
    if (da2_.isOpen()) {
      record.setDa2Status(entrystatus::InUse);
      writePart(da2_, RecordPart::Da2);
    }
    if (da3_.isOpen()) {
      record.setDa3Status(entrystatus::InUse);
      writePart(da3_, RecordPart::Da3);
    }
    record.setStatus(entrystatus::InUse);
    dat_.write(entry, record.part(RecordPart::Dat));
  } catch (const console::PlatformError&) {
    for (auto& [file, before] : written) {
      try {
        file->restore(before);
      } catch (const console::PlatformError&) {
        // The failure that stopped the save is the one to report.
      }
    }
    throw;
  }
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
