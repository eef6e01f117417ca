/*
 * Entries are turned into records on the caller's thread and written by a second one, through two
 * batches that trade places. add() fills filling_, and when that is full handOver() swaps it with
 * writing_ and raises handedOver_; writeBatches() writes it, empties it and lowers the flag. The
 * flag decides who may touch writing_: the thread while it is up, the caller while it is down. A
 * failed write is stored in failure_ and raised on the caller's thread at the next wait, so
 * finish() must follow the last add() for the last batch to be written and its failure seen.
 */
#include "store/import_writer.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "catalog/level.h"
#include "catalog/new_entry.h"
#include "index/index_keys.h"
#include "platform/side_by_side.h"

namespace kornix::store {

namespace {

// Entries written in one go: a few megabytes at the highest level.
constexpr std::size_t BatchEntries = 8192;

}  // namespace

// A lastEntry of 0 is raised to 1, so when the first entry placed is also number 1, linkLastTo()
// finds the two equal and makes no link.
ImportWriter::ImportWriter(const catalog::CatalogNames& names, const platform::DriveMap& drives, int level,
                           store::RollbackJournal& journal, catalog::EntryNumber entryCount,
                           catalog::EntryNumber lastEntry, bool keys)
    : journal_(journal),
      gatherKeys_(keys),
      candidate_(0),
      lastNumber_(std::max<catalog::EntryNumber>(lastEntry, 1)) {
  const auto openFile = [&](const std::string& name, std::size_t length, catalog::RecordPart part) {
    File file{platform::RecordFile::open(drives.resolve(name), length, catalog::DataFileKind), part, 0};
    file.sizeBefore = std::filesystem::file_size(file.records.path());
    files_.push_back(std::move(file));
  };
  // DAT must be opened first: linkLastTo() patches records[0] and write() sends links to
  // files_.front().
  openFile(names.dataFile, catalog::DatRecordLength, catalog::RecordPart::Dat);
  if (catalog::usesSecondFile(level)) openFile(names.secondFile, catalog::Da2RecordLength, catalog::RecordPart::Da2);
  if (catalog::usesThirdFile(level)) openFile(names.thirdFile, catalog::Da3RecordLength, catalog::RecordPart::Da3);
  before_.open(names, catalog::CollectorLevel, drives);
  datRecordsBefore_ = before_.recordCount();
  // A count beyond the data file's records is damage: the new entries follow the records there are.
  candidate_ = catalog::countWithinDataFile(entryCount, datRecordsBefore_) + 1;
  last_.setPart(catalog::RecordPart::Dat, files_.front().records.read(lastNumber_));
  // Started last, since the thread uses the members set up above.
  thread_ = std::thread([this] { writeBatches(); });
}

ImportWriter::~ImportWriter() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

catalog::EntryNumber ImportWriter::add(const catalog::CatalogRecord& fromForm, int status) {
  // Past the records the file had at the start no number can be taken, so the search is skipped.
  if (candidate_ <= datRecordsBefore_) candidate_ = before_.firstFree(candidate_);
  if (candidate_ > catalog::HighestEntryNumber) return catalog::NoEntry;
  const catalog::EntryNumber entry = candidate_++;
  // Must come before the swap below, while last_ still holds the previous entry.
  linkLastTo(entry);
  record_ = catalog::newEntryRecord(last_.part(catalog::RecordPart::Dat), fromForm, lastNumber_, entry);
  record_.setStatus(status);
  for (std::size_t f = 0; f < files_.size(); ++f) {
    const auto bytes = record_.part(files_[f].part).bytes();
    filling_.records[f].insert(filling_.records[f].end(), bytes.begin(), bytes.end());
  }
  filling_.entries.push_back(entry);
  if (gatherKeys_) {
    const std::array<std::string_view, 3> keys = index::keysOfRecord(record_.part(catalog::RecordPart::Dat).bytes());
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      if (!index::isBlankKey(keys[k])) keys_[k].push_back(SortableKey::of(keys[k], entry));
    }
  }
  std::swap(last_, record_);
  lastNumber_ = entry;
  if (filling_.entries.size() >= BatchEntries) handOver();
  return entry;
}

// If the previous entry is still in filling_, its DAT bytes are the last ones there and are
// patched in place. Otherwise it has left for the thread or was in the file before, and its record
// is written again: after a full batch ending at 8192, placing 8193 puts a link for 8192 in the
// new batch.
void ImportWriter::linkLastTo(catalog::EntryNumber entry) {
  if (lastNumber_ == entry) return;  // the first entry of a catalogue is written behind itself
  last_.setNextEntry(entry);
  const platform::Record& dat = last_.part(catalog::RecordPart::Dat);
  if (!filling_.entries.empty() && filling_.entries.back() == lastNumber_) {
    std::ranges::copy(dat.bytes(), filling_.records[0].end() - static_cast<std::ptrdiff_t>(dat.size()));
  } else {
    filling_.links.emplace_back(lastNumber_, dat);
  }
}

void ImportWriter::handOver() {
  awaitWritten();
  std::swap(filling_, writing_);
  {
    const std::lock_guard lock(mutex_);
    handedOver_ = true;
  }
  changed_.notify_all();
}

// failure_ is not cleared, so every later wait raises it again.
void ImportWriter::awaitWritten() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !handedOver_; });
  if (failure_) std::rethrow_exception(failure_);
}

void ImportWriter::writeBatches() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return handedOver_ || ending_; });
      if (!handedOver_) return;
    }
    try {
      write(writing_);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
    }
    // Emptied before the flag is lowered, because the caller may swap the batch back at once and
    // fill it.
    for (auto& records : writing_.records) records.clear();
    writing_.entries.clear();
    writing_.links.clear();
    {
      const std::lock_guard lock(mutex_);
      handedOver_ = false;
    }
    changed_.notify_all();
  }
}

// With sizeBefore 1000, 300 bytes at 900 keep only the 100 old ones; at 1000 nothing is kept and
// the answer is false.
bool ImportWriter::keepOld(File& file, std::uint64_t offset, std::uint64_t length) {
  if (offset >= file.sizeBefore) return false;
  journal_.keepRange(file.records.path(), offset, std::min(length, file.sizeBefore - offset));
  return true;
}

void ImportWriter::write(Batch& batch) {
  if (failure_) return;  // nothing more is written once a write has failed
  // Runs of entries one after another: the records in use skipped while placing them break the batch.
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first place in the batch, entries
  // Entries 5, 6, 9 give the runs {0, 2} and {2, 1}.
  for (std::size_t place = 0; place < batch.entries.size(); ++place) {
    if (runs.empty() || batch.entries[place] != batch.entries[place - 1] + 1) runs.push_back({place, 0});
    ++runs.back().second;
  }
  File& dat = files_.front();
  bool kept = false;
  for (const auto& [entry, record] : batch.links) {
    kept |= keepOld(dat, std::uint64_t{entry - 1} * record.size(), record.size());
  }
  for (File& file : files_) {
    const std::size_t length = file.records.recordLength();
    for (const auto& [place, entries] : runs) {
      kept |= keepOld(file, std::uint64_t{batch.entries[place] - 1} * length, entries * length);
    }
  }
  // One flush covers all ranges kept for the batch, and it must precede the first overwrite.
  if (kept) journal_.makeDurable();
  for (const auto& [entry, record] : batch.links) dat.records.write(entry, record);
  // The files side by side: copying megabytes into the system's cache costs more than the work of a thread.
  std::vector<std::function<void()>> writes;
  for (std::size_t f = 0; f < files_.size(); ++f) {
    writes.push_back([&, f] {
      const std::size_t length = files_[f].records.recordLength();
      for (const auto& [place, entries] : runs) {
        files_[f].records.writeRun(batch.entries[place],
                                   std::span(batch.records[f]).subspan(place * length, entries * length));
      }
    });
  }
  platform::runSideBySide(std::move(writes));
}

void ImportWriter::finish() {
  // Waits for the batch before; the next line waits for this last one, so a failed write is raised
  // before any sync.
  handOver();
  awaitWritten();
  for (File& file : files_) file.records.sync();
}

}  // namespace kornix::store
