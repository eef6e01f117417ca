#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/named_file.h"

namespace kornix::platform {

class OverwriteKeeper;

// One fixed-length record and its fields: text left-justified and padded with blanks (or cut) to its width,
// integers as 2 bytes little-endian two's complement, single and double precision numbers in Microsoft Binary
// Format. Offsets count from 0.
class Record {
 public:
  explicit Record(std::size_t length) : bytes_(length, 0) {}

  std::size_t size() const { return bytes_.size(); }
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // The field's bytes as they stand (blanks and zero bytes included).
  std::string text(std::size_t offset, std::size_t width) const;
  void setText(std::size_t offset, std::size_t width, std::string_view text);
  std::int16_t integer(std::size_t offset) const;
  void setInteger(std::size_t offset, std::int16_t value);
  float single(std::size_t offset) const;
  void setSingle(std::size_t offset, float value);
  double doublePrecision(std::size_t offset) const;
  void setDoublePrecision(std::size_t offset, double value);

  friend bool operator==(const Record&, const Record&) = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A file of fixed-length records numbered from 1. Opened for reading and writing and created when missing;
// a file that may only be read (permissions, read-only file system) opens for reading, and writing to it
// raises PlatformError 70. A record beyond the end of the file reads as zero bytes; writing past the end
// extends the file. A scan in either direction is read in blocks of records, so it does not cost a system
// call per record; a write goes to the file at once and keeps the buffer coherent, and a write that fails while
// extending the file leaves it at its length. The file is opened as openNamedFile opens it (no FIFO, device or
// link of another user's); one that does not look like its kind (`RecordFileKind`) opens for reading, and a write
// raises PlatformError 75 saying what it is. Every failure raises PlatformError with the code for its errno;
// reading, writing or syncing a file that is not open (never opened, or closed) raises 64, as for a bad file
// number.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  static RecordFile open(const std::string& path, std::size_t recordLength, const RecordFileKind& kind = {});

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  std::size_t recordLength() const { return length_; }
  // Records in the file, counting a last record that is only partly there.
  std::uint32_t recordCount() const;
  // False when the file does not look like its kind, so that it is only read.
  bool isOfItsKind() const { return kindRefusal_.empty(); }
  // What the file is instead, as a message says it; empty when it is of its kind.
  const std::string& kindRefusal() const { return kindRefusal_; }

  // Record numbers start at 1; 0 fails with PlatformError 63 (bad record number).
  Record read(std::uint32_t number);
  // The same record's bytes where the file keeps them, without a copy: valid until the next read, view, write
  // or close.
  std::span<const std::uint8_t> view(std::uint32_t number) {
    if (!isBuffered(number)) return fillAndView(number);
    lastRead_ = number;
    return buffered(number);
  }
  // Hands the records numbered `ascending` (in ascending order, repeats allowed) to `take` with their place in
  // it, reading the file a block of up to 1 MiB at a time: a block runs from a record asked for to the last one
  // asked for within its reach, so that records between them are read through and a gap beyond the reach is
  // skipped. A record's bytes are valid only during its call of `take`. Records beyond the end read as zero bytes.
  using TakeRecord = std::function<void(std::size_t place, std::span<const std::uint8_t> record)>;
  void readEach(std::span<const std::uint32_t> ascending, const TakeRecord& take);
  // The first record from `number` on that the file holds bytes for, or nothing when it holds none from there
  // to its end. The holes of a sparse file are passed over: their records read as zero bytes, as records never
  // written do. A scan that asks for each record in turn costs a system call only where a stretch of held
  // records begins.
  std::optional<std::uint32_t> nextStoredRecord(std::uint32_t number);
  // The record must have the file's record length.
  void write(std::uint32_t number, const Record& record);
  // Writes records one after another from record `first` on in one go: `records` holds a whole number of them.
  void writeRun(std::uint32_t first, std::span<const std::uint8_t> records);
  // Reads record n, lets `change` change some of its fields and writes it back, the other bytes carried over.
  template <typename Change>
  void update(std::uint32_t number, Change change) {
    Record record = read(number);
    change(record);
    write(number, record);
  }
  // A change of several files, all or nothing through `journal` (see OverwriteKeeper): from here on the first
  // write of each record keeps in the journal what it overwrites (the file's size and the record's bytes), and
  // every write waits in memory, where reads find it, until writePending() writes it to the file, which the
  // caller does once the journal is durable. Detached (nullptr), the writes still waiting are dropped: the
  // change is put back from the journal. A write is refused when made, as ever; only the file's own failures
  // wait.
  void keepChangesIn(OverwriteKeeper* journal);
  // Writes the writes waiting so far to the file in the order of their first writes, records that follow one
  // another in one go.
  void writePending();

  // Makes what was written durable (fdatasync). A file that no longer has a name on its disk (removed while
  // open) raises PlatformError 71, disk not ready, as what was written to it is lost.
  void sync();
  // Hands what was written to the disk without waiting (sync_file_range), so that the syncs of several files
  // made after it wait on the disk about once; sync() still makes it durable.
  void startSync() noexcept;
  void close();

 private:
  void requireOpen(const char* operation) const;
  bool isBuffered(std::uint32_t number) const {
    return bufferFirst_ != 0 && number >= bufferFirst_ && number - bufferFirst_ < bufferRecords_;
  }
  std::span<const std::uint8_t> buffered(std::uint32_t number) const {
    return std::span<const std::uint8_t>(buffer_).subspan((number - bufferFirst_) * length_, length_);
  }
  // `view` of a record the buffer does not hold (a scan's next block, a jump), and of every record of a file
  // that is not open, which fails.
  std::span<const std::uint8_t> fillAndView(std::uint32_t number);
  void fillBuffer(std::uint32_t number);
  // Fills `into` with the file's bytes from `offset`; what lies beyond the end reads as zero bytes.
  void readAt(std::uint64_t offset, std::span<std::uint8_t> into);
  // Writes `bytes` (whole records) at `offset`, or lets them wait while a change is under way.
  void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  void writeToFile(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  void deferWrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // The buffered records that bytes written at `offset` cover take them.
  void copyIntoBuffer(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // The waiting writes that `into`, read from the file at `offset`, covers take their place in it.
  void overlayPending(std::uint64_t offset, std::span<std::uint8_t> into) const;
  // The end of the file as its reads see it: waiting writes may lie beyond the file's end.
  std::uint64_t endAsRead() const;
  // Cuts the file back to `size` bytes; true when it is.
  bool cutBackTo(std::uint64_t size);
  // The stretch of held bytes that begins at or after `offset` and the offset of the hole that ends it (the
  // file's end at the latest); nothing when no bytes are held from `offset` on.
  struct Stretch {
    std::uint64_t begin;
    std::uint64_t end;
  };
  std::optional<Stretch> storedFrom(std::uint64_t offset);
  // nextStoredRecord() among the records the file itself holds.
  std::optional<std::uint32_t> nextRecordOnDisk(std::uint32_t number);

  int fd_ = -1;
  int writeRefusal_ = 0;  // the errno that refused opening for writing, 0 when the file is writable
  std::string kindRefusal_;  // why the file is not of its kind, empty when it is
  std::string path_;
  std::size_t length_ = 0;
  std::uint64_t fileSize_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::uint32_t bufferFirst_ = 0;  // record number of the buffer's first record, 0 when empty
  std::uint32_t bufferRecords_ = 0;
  std::uint32_t lastRead_ = 0;  // tells a scan, forwards or backwards, from a jump
  Stretch stored_{0, 0};        // the stretch of held bytes found last, empty when none is known
  OverwriteKeeper* journal_ = nullptr;  // the change under way, if any
  std::map<std::uint64_t, std::vector<std::uint8_t>> pending_;  // the writes waiting, a record each, by offset
  std::vector<std::uint64_t> pendingOrder_;  // their offsets in the order of their first writes
  std::set<std::uint64_t> keptRecords_;  // the offsets of the records kept in the change's journal
};

}  // namespace kornix::platform
