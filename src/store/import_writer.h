#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/catalog_record.h"
#include "catalog/data_files.h"
#include "catalog/entry_number.h"
#include "index/index_set.h"
#include "platform/drive_map.h"
#include "platform/record_file.h"
#include "store/rollback_journal.h"
#include "store/sortable_key.h"

namespace kornix::store {

// Writes the entries of an import as new entries, placed and linked as the new-entry form places and links
// them (each behind the one written before, from the entry after the count on, records in use skipped), a
// batch of entries at a time: one write per data file and batch instead of several writes an entry, made by a
// thread of its own while the next batch is being filled. Before it overwrites what was in the files (the link
// of the entry written last, a free record inside a file), it keeps the old bytes in the journal and makes the
// journal durable; what it appends is cut off by the sizes the journal holds. With `keys`, it gathers the index
// keys of the entries (blank ones left out). File errors raise PlatformError.
class ImportWriter {
 public:
  ImportWriter(const catalog::CatalogNames& names, const platform::DriveMap& drives, int level,
               store::RollbackJournal& journal, catalog::EntryNumber entryCount, catalog::EntryNumber lastEntry,
               bool keys);
  // Waits for the write under way; what is still batched is not written.
  ~ImportWriter();
  ImportWriter(const ImportWriter&) = delete;
  ImportWriter& operator=(const ImportWriter&) = delete;

  // Places the entry given by the fields of `fromForm` with the status 2 (in use) or 9 (deleted); answers its
  // number, NoEntry when the catalogue has no room for it (an entry number above HighestEntryNumber).
  catalog::EntryNumber add(const catalog::CatalogRecord& fromForm, int status);
  // Writes what is batched and makes the data files durable.
  void finish();

  // The entry written last (the one placed before the first import when none is).
  catalog::EntryNumber lastEntry() const { return lastNumber_; }
  // The keys gathered for index member k + 1, in the order of the entries.
  std::vector<SortableKey>& keys(std::size_t k) { return keys_[k]; }

 private:
  struct File {
    platform::RecordFile records;
    catalog::RecordPart part;
    std::uint64_t sizeBefore = 0;
  };
  // Entries to write: their numbers (ascending), each file's records of them one after another, and the DAT
  // records written before them that now link to the next entry.
  struct Batch {
    std::vector<catalog::EntryNumber> entries;
    std::array<std::vector<std::uint8_t>, 3> records;  // by file
    std::vector<std::pair<catalog::EntryNumber, platform::Record>> links;
  };

  void linkLastTo(catalog::EntryNumber entry);
  // Hands the batch being filled to the writing thread, once it has written the one before.
  void handOver();
  void awaitWritten();
  void writeBatches();
  void write(Batch& batch);
  // Keeps the old bytes of `length` bytes at `offset` of the file, where the file had them.
  bool keepOld(File& file, std::uint64_t offset, std::uint64_t length);

  store::RollbackJournal& journal_;
  std::vector<File> files_;  // DAT first
  bool gatherKeys_;
  std::array<std::vector<SortableKey>, index::IndexSet::Members> keys_;
  catalog::DataFiles before_;  // the DAT file as it was, for the records taken before the import
  std::uint32_t datRecordsBefore_ = 0;
  catalog::EntryNumber candidate_;
  catalog::EntryNumber lastNumber_;
  catalog::CatalogRecord last_;  // the entry written last, as written
  catalog::CatalogRecord record_;  // the entry being placed

  Batch filling_;
  Batch writing_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool handedOver_ = false;  // writing_ waits for the thread, or is being written
  bool ending_ = false;
  std::exception_ptr failure_;  // what the thread met
  std::thread thread_;
};

}  // namespace kornix::store
