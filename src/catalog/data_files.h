#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/catalog_record.h"
#include "catalog/control_file.h"
#include "platform/drive_map.h"
#include "platform/record_file.h"

namespace kornix::catalog {

// What the data files hold and how they are written, cited as "data files N" where the code relies on it:
// 1. Entry n is record n of each file of the level; a record beyond a file's end reads as zero bytes.
// 2. An entry's DAT record, whose status word makes the entry one in use, is written after its DA2 and DA3
//    records.
// 3. A new entry is written whole before anything points to it: then the link of the entry written last, then
//    control record 5.
// 4. A write that fails while extending a file leaves the file at its length, so the program never leaves a
//    record cut short. A change of the catalogue (store::CatalogChange) is all or nothing through the
//    catalogue's journal: while it is under way the files keep there what each write overwrites, on the
//    write's first change of a record, and the writes wait until the journal is durable (keepChangesIn).

// The open data files of a catalogue: DAT always, DA2 and DA3 as its level asks. Entry n is record n of each.
// File errors raise PlatformError.
class DataFiles {
 public:
  // Closes what was open, then opens the files of the level, each created empty when missing. When one fails
  // to open, none is left open.
  void open(const CatalogNames& names, int level, const platform::DriveMap& drives);
  void close();
  bool isOpen() const { return dat_.isOpen(); }
  int level() const { return level_; }
  // Records in the DAT file, counting one that is only partly there.
  std::uint32_t recordCount() const { return dat_.recordCount(); }

  // The records of entry n in the files of the level; parts of the files the level does not use are zero bytes.
  CatalogRecord read(std::uint32_t entry);
  // The same into a record kept from an earlier read, whose storage is used again.
  void readInto(std::uint32_t entry, CatalogRecord& record);
  // One record of entry n (zero bytes for a file the level does not use), for a search that reads the DA2 and
  // DA3 records only of the entries that pass the tests of the DAT record.
  platform::Record readPart(RecordPart part, std::uint32_t entry);
  // The same record's bytes where the files keep them, without a copy: valid until the next read or write of
  // the data files, or their close.
  std::span<const std::uint8_t> viewPart(RecordPart part, std::uint32_t entry);
  // The DAT record alone, for a scan that looks at it for every entry.
  std::span<const std::uint8_t> viewDat(std::uint32_t entry) { return dat_.view(entry); }

  // Writes an existing entry n as given (links and reserved bytes included), as in use in every file of the
  // level; the DAT record, whose status word marks the entry in use, last. A record that cannot be written
  // raises the failure, the change under way being put back from its journal.
  void rewrite(std::uint32_t entry, CatalogRecord record);

  // Writes entry n as a new entry behind the entry written last: writes entry n from the fields of `fromForm`
  // over the reserved bytes of that entry, linked back to it and pointing to itself; then links that entry to n
  // and records n in the control file and in `lastEntry`. Nothing points to entry n before it is written. A last
  // entry behind the end of the DAT file (a damaged control file) is no entry to link to: n begins the chain
  // afresh, and no record is written behind the file's end but n.
  void writeNew(EntryNumber entry, const CatalogRecord& fromForm, ControlFile& control, EntryNumber& lastEntry);

  // Marks entry n deleted, or a deleted entry empty, in the DAT file only. Returns the new status.
  int toggleDeleted(std::uint32_t entry);

  // The first entry from `start` on whose record is free for a new entry (status outside 1 to 12), looked for
  // up to `HighestEntryNumber`; the entry after it when every one is taken.
  EntryNumber firstFree(EntryNumber start);
  // The first entry from `entry` on whose DAT record the file holds, or nothing when it holds none from there:
  // the holes of a sparse data file hold empty records only, which no scan needs to read.
  std::optional<EntryNumber> nextStoredEntry(EntryNumber entry) { return dat_.nextStoredRecord(entry); }
  // Calls `visit(entry)` for every entry from `first` (at least 1) to `last` whose DAT record the file holds, in
  // order: a scan of a sparse data file that reads only what is there.
  template <typename Visit>
  void forEachStoredEntry(EntryNumber first, EntryNumber last, Visit visit) {
    std::optional<EntryNumber> entry = first <= last ? nextStoredEntry(first) : std::nullopt;
    while (entry && *entry <= last) {
      visit(*entry);
      entry = *entry < last ? nextStoredEntry(*entry + 1) : std::nullopt;
    }
  }

  // While a change is under way, every write keeps what it overwrites in `journal` and waits until
  // writePending(), called once the journal is durable; nullptr ends the change (platform::RecordFile tells how).
  void keepChangesIn(platform::OverwriteKeeper* journal);
  // Writes what waits, the DAT records last.
  void writePending();

  // Makes what was written durable.
  void sync();
  // Hands what was written to the disk without waiting, ahead of sync().
  void startSync() noexcept;

  // Reads the records of the entries given ahead, in the order of their numbers, so that a listing in another
  // order (an index's) reads the files a block at a time instead of a record at a time. Reads of those entries
  // in the order given then take the records read ahead, until the next read ahead, `forgetReadAhead`, a write
  // or a close; a read out of that order reads the files. Memory grows with the number of entries given; the
  // storage is kept for the next read ahead until `forgetReadAhead`.
  void readAhead(std::span<const std::uint32_t> entries);
  // The records of the entry at `place` among those given to the last read ahead, one file's after another.
  std::span<const std::uint8_t> readAheadRecords(std::size_t place) const;
  // For a caller that reads ahead itself: storage for the records of `places` places, entryBytes() for each in
  // turn (what was read ahead before is forgotten); then `placedReadAhead` names the entries whose records it
  // put there, 0 for a place without an entry, which reads pass over.
  std::span<std::uint8_t> readAheadStorage(std::size_t places);
  void placedReadAhead(std::vector<std::uint32_t> entries);
  // Lets go of what was read ahead and of its storage.
  void forgetReadAhead();
  // The directory the DAT file lies in.
  std::string directory() const;
  // The bytes of one entry in the files of the level.
  std::size_t entryBytes() const;

 private:
  CatalogRecord readDat(std::uint32_t entry);
  bool takeReadAhead(std::uint32_t entry, CatalogRecord& record);

  struct ReadAhead {
    std::vector<std::uint32_t> entries;     // in the order given
    std::unique_ptr<std::uint8_t[]> bytes;  // each entry's DAT, DA2 and DA3 records, as the level has them
    std::size_t capacity = 0;               // bytes held
    std::size_t next = 0;                   // the entry expected next
  };
  ReadAhead ahead_;

  platform::RecordFile dat_;
  platform::RecordFile da2_;
  platform::RecordFile da3_;
  int level_ = 0;
};

}  // namespace kornix::catalog
