/*
 * Reads and writes records of one fixed length, numbered from 1, so record n starts at byte (n -
 * 1) * length. File bytes come in through readAt(), which lays waiting writes over them. Writes
 * pass writeAt(), which refuses them, writes at once or, while a journal is set, has the old bytes
 * kept there and holds the new ones in pending_. A change therefore runs keepChangesIn(journal),
 * writes, writePending(), keepChangesIn(nullptr). The read buffer must follow each write or be
 * marked empty with bufferFirst_ = 0.
 */
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/descriptor_write.h"
#include "platform/overwrite_keeper.h"
#include "platform/platform_error.h"
#include "text/mbf.h"

namespace kornix::platform {

namespace {

constexpr std::size_t BlockBytes = 64 * 1024;
constexpr std::size_t ReadEachBlockBytes = 1024 * 1024;

template <typename Byte>
std::span<Byte> field(std::span<Byte> bytes, std::size_t offset, std::size_t width) {
  // The offset is tested first so that the subtraction cannot wrap; a plain offset + width could
  // overflow and pass.
  if (offset > bytes.size() || width > bytes.size() - offset) {
    throw std::out_of_range("field at " + std::to_string(offset) + " of width " + std::to_string(width) +
                            " outside a record of " + std::to_string(bytes.size()) + " bytes");
  }
  return bytes.subspan(offset, width);
}

void checkRecordNumber(std::uint32_t number, const std::string& path) {
  if (number == 0) throw PlatformError(errorcode::BadRecordNumber, path, "record number 0");
}

}  // namespace

std::string Record::text(std::size_t offset, std::size_t width) const {
  auto bytes = field(this->bytes(), offset, width);
  return std::string(bytes.begin(), bytes.end());
}

void Record::setText(std::size_t offset, std::size_t width, std::string_view text) {
  auto bytes = field(this->bytes(), offset, width);
  auto kept = text.substr(0, width);
  // copy() returns where it stopped, and the blanks start there: in a field of 5, AB gets three
  // blanks and ABCDEFG becomes ABCDE.
  std::ranges::fill(std::ranges::copy(kept, bytes.begin()).out, bytes.end(), ' ');
}

std::int16_t Record::integer(std::size_t offset) const {
  auto bytes = field(this->bytes(), offset, 2);
  return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

void Record::setInteger(std::size_t offset, std::int16_t value) {
  auto bytes = field(this->bytes(), offset, 2);
  // -2 becomes FFFE and is stored low byte first as FE FF, the order integer() reads.
  const auto word = static_cast<std::uint16_t>(value);
  bytes[0] = static_cast<std::uint8_t>(word & 0xff);
  bytes[1] = static_cast<std::uint8_t>(word >> 8);
}

float Record::single(std::size_t offset) const {
  return text::fromMbfSingle(field(this->bytes(), offset, 4).first<4>());
}

void Record::setSingle(std::size_t offset, float value) {
  std::ranges::copy(text::toMbfSingle(value), field(this->bytes(), offset, 4).begin());
}

double Record::doublePrecision(std::size_t offset) const {
  return text::fromMbfDouble(field(this->bytes(), offset, 8).first<8>());
}

void Record::setDoublePrecision(std::size_t offset, double value) {
  std::ranges::copy(text::toMbfDouble(value), field(this->bytes(), offset, 8).begin());
}

RecordFile::RecordFile(RecordFile&& other) noexcept { *this = std::move(other); }

// Writes this object still held in pending_ are lost, as its file is closed without them. The
// other object ends up closed and without a journal, so the descriptor has one owner.
RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    writeRefusal_ = other.writeRefusal_;
    kindRefusal_ = std::move(other.kindRefusal_);
    path_ = std::move(other.path_);
    length_ = other.length_;
    fileSize_ = other.fileSize_;
    buffer_ = std::move(other.buffer_);
    bufferFirst_ = std::exchange(other.bufferFirst_, 0);
    bufferRecords_ = std::exchange(other.bufferRecords_, 0);
    lastRead_ = std::exchange(other.lastRead_, 0);
    stored_ = std::exchange(other.stored_, Stretch{0, 0});
    journal_ = std::exchange(other.journal_, nullptr);
    pending_ = std::move(other.pending_);
    pendingOrder_ = std::move(other.pendingOrder_);
    keptRecords_ = std::move(other.keptRecords_);
  }
  return *this;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile RecordFile::open(const std::string& path, std::size_t recordLength, const RecordFileKind& kind) {
  if (recordLength == 0) throw std::invalid_argument("record length 0 for " + path);
  RecordFile file;
  file.path_ = path;
  file.length_ = recordLength;
  file.fd_ = openNamedFile(path, O_RDWR | O_CREAT);
  if (file.fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // Kept for writeAt() to raise at the first write, so a file that may not be written can still
    // be read. If reading is refused too, this first refusal is the one reported.
    file.writeRefusal_ = errno;
    file.fd_ = openNamedFile(path, O_RDONLY);
    if (file.fd_ < 0) throwErrno(file.writeRefusal_, "open", path);
  }
  if (file.fd_ < 0) throwErrno(errno, "open", path);

  struct stat status {};
  if (::fstat(file.fd_, &status) != 0) throwErrno(errno, "stat", path);
  file.fileSize_ = static_cast<std::uint64_t>(status.st_size);
  // A file that does not fit its kind still opens and can be read; writeAt() turns writes away
  // with this reason.
  if (auto refusal = unlikeItsKind(file.fileSize_, recordLength, kind)) file.kindRefusal_ = std::move(*refusal);
  return file;
}

std::uint32_t RecordFile::recordCount() const {
  if (length_ == 0) return 0;
  // Rounded up, so a partial last record counts: 300 bytes at length 128 give (300 + 127) / 128 =
  // 3. Deferred records behind the end count too.
  const std::uint64_t records = (endAsRead() + length_ - 1) / length_;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(records, std::numeric_limits<std::uint32_t>::max()));
}

// A record right after the last one read starts a block, one right before it ends a block; any other is a jump
// and is read alone.
void RecordFile::fillBuffer(std::uint32_t number) {
  // Length 128 gives 512 records to a block. Record 1000 after 1001 fetches 489 to 1000, record 10
  // after 11 fetches 1 to 10, and record 1001 after 1000 fetches 1001 to 1512. With lastRead_
  // still 0, record 1 counts as the next one and starts a block.
  const std::uint64_t blockRecords = std::max<std::size_t>(1, BlockBytes / length_);
  std::uint64_t first = number;
  std::uint64_t count = 1;
  if (lastRead_ != 0 && number + std::uint64_t{1} == lastRead_) {
    first = number > blockRecords ? number - blockRecords + 1 : 1;
    count = number - first + 1;
  } else if (number == lastRead_ + std::uint64_t{1}) {
    count = std::min<std::uint64_t>(blockRecords, std::uint64_t{std::numeric_limits<std::uint32_t>::max()} - first + 1);
  }

  // Marked empty first: if resizing or reading throws, a half-filled buffer must not pass for
  // valid records.
  bufferFirst_ = 0;
  buffer_.resize(count * length_);
  readAt((first - 1) * length_, buffer_);
  bufferFirst_ = static_cast<std::uint32_t>(first);
  bufferRecords_ = static_cast<std::uint32_t>(count);
}

void RecordFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = ::pread(fd_, into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwErrno(errno, "read", path_);
    // The end of the file is no error: the rest is zeroed below, so a record behind the end reads
    // as zeros.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::fill(into.begin() + static_cast<std::ptrdiff_t>(got), into.end(), 0);
  // Comes last, since a waiting write may lie behind the file's end, where the fill has just put
  // zeros.
  overlayPending(offset, into);
}

void RecordFile::overlayPending(std::uint64_t offset, std::span<std::uint8_t> into) const {
  if (pending_.empty()) return;
  const std::uint64_t end = offset + into.size();
  // The earliest record that can reach into the range starts length_ - 1 bytes before it. At
  // length 128 and offset 200 the search starts at 73 and finds the record at 128; at offset 256
  // it starts at 129 and passes that record by.
  for (auto record = pending_.lower_bound(offset >= length_ ? offset - length_ + 1 : 0);
       record != pending_.end() && record->first < end; ++record) {
    const std::uint64_t from = std::max(offset, record->first);
    const std::uint64_t to = std::min(end, record->first + record->second.size());
    if (from >= to) continue;
    std::copy(record->second.begin() + static_cast<std::ptrdiff_t>(from - record->first),
              record->second.begin() + static_cast<std::ptrdiff_t>(to - record->first),
              into.begin() + static_cast<std::ptrdiff_t>(from - offset));
  }
}

std::uint64_t RecordFile::endAsRead() const {
  return pending_.empty() ? fileSize_ : std::max(fileSize_, pending_.rbegin()->first + length_);
}

// Numbers close together share one read, gaps included, and take() gets the index into ascending
// with bytes that hold until the next block is read. The list must really ascend: the distance to
// first is unsigned, and the last number sets the block's size.
void RecordFile::readEach(std::span<const std::uint32_t> ascending, const TakeRecord& take) {
  requireOpen("read");
  const std::uint64_t reach = std::max<std::size_t>(1, ReadEachBlockBytes / length_);
  std::vector<std::uint8_t> block;
  for (std::size_t from = 0; from < ascending.size();) {
    const std::uint32_t first = ascending[from];
    checkRecordNumber(first, path_);
    // At length 128 reach is 8192: of 5, 9 and 9000 the first two share a block of 9 - 5 + 1 = 5
    // records, and 9000 starts the next.
    std::size_t to = from + 1;
    while (to < ascending.size() && ascending[to] - first < reach) ++to;
    block.resize((std::uint64_t{ascending[to - 1]} - first + 1) * length_);
    readAt(std::uint64_t{first - 1} * length_, block);
    const std::span<const std::uint8_t> records(block);
    for (; from < to; ++from) take(from, records.subspan((ascending[from] - first) * length_, length_));
  }
}

void RecordFile::requireOpen(const char* operation) const {
  if (fd_ < 0) throwErrno(EBADF, operation, path_.empty() ? "a file never opened" : path_);
}

Record RecordFile::read(std::uint32_t number) {
  const auto bytes = view(number);
  Record record(length_);
  std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
  return record;
}

std::span<const std::uint8_t> RecordFile::fillAndView(std::uint32_t number) {
  requireOpen("read");
  checkRecordNumber(number, path_);
  fillBuffer(number);
  // Set after fillBuffer(), which compares number with the previous read to tell the direction.
  lastRead_ = number;
  return buffered(number);
}

std::optional<std::uint32_t> RecordFile::nextStoredRecord(std::uint32_t number) {
  // Comes first because it also checks that the file is open and that number is not 0, which the
  // subtraction below needs.
  std::optional<std::uint32_t> next = nextRecordOnDisk(number);
  const auto pending = pending_.lower_bound(std::uint64_t{number - 1} * length_);
  if (pending != pending_.end()) {
    const auto waiting = static_cast<std::uint32_t>(pending->first / length_ + 1);
    // A deferred write may sit in a hole or behind the end, where the disk shows nothing yet, so
    // the nearer of the two wins.
    next = next ? std::min(*next, waiting) : waiting;
  }
  return next;
}

std::optional<std::uint32_t> RecordFile::nextRecordOnDisk(std::uint32_t number) {
  requireOpen("read");
  checkRecordNumber(number, path_);
  const std::uint64_t offset = std::uint64_t{number - 1} * length_;
  if (offset >= fileSize_) return std::nullopt;
  if (offset < stored_.begin || offset >= stored_.end) {
    const std::optional<Stretch> found = storedFrom(offset);
    if (!found) return std::nullopt;
    stored_ = *found;
  }
  // Data may begin inside a record, which then counts as stored: at length 100, a search from the
  // start that finds data at byte 4096 gives 4096 / 100 + 1 = 41, the record at 4000 to 4099.
  const std::uint64_t first = std::max(offset, stored_.begin) / length_ + 1;
  if (first > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(first);
}

std::optional<RecordFile::Stretch> RecordFile::storedFrom(std::uint64_t offset) {
  const off_t begin = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
  if (begin < 0 && errno == ENXIO) return std::nullopt;
  if (begin < 0) throwErrno(errno, "seek", path_);
  // The end of the file counts as a hole, so this finds an end even in a file without gaps.
  const off_t end = ::lseek(fd_, begin, SEEK_HOLE);
  if (end < 0) throwErrno(errno, "seek", path_);
  const auto heldBegin = static_cast<std::uint64_t>(begin);
  if (heldBegin >= fileSize_) return std::nullopt;
  return Stretch{heldBegin, std::min(static_cast<std::uint64_t>(end), fileSize_)};
}

void RecordFile::write(std::uint32_t number, const Record& record) {
  requireOpen("write");
  stored_ = {0, 0};  // the write may fill a hole
  checkRecordNumber(number, path_);
  if (record.size() != length_) {
    throw std::invalid_argument("record of " + std::to_string(record.size()) + " bytes for " + path_);
  }
  writeAt(std::uint64_t{number - 1} * length_, record.bytes());
}

void RecordFile::writeRun(std::uint32_t first, std::span<const std::uint8_t> records) {
  requireOpen("write");
  checkRecordNumber(first, path_);
  // deferWrite() cuts the run into pieces of length_ bytes and would reach past its end on a
  // partial one.
  if (records.size() % length_ != 0) {
    throw std::invalid_argument(std::to_string(records.size()) + " bytes for records of " + std::to_string(length_) +
                                " in " + path_);
  }
  writeAt(std::uint64_t{first - 1} * length_, records);
}

void RecordFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Both refusals come before the journal is touched, so a refused write leaves nothing waiting.
  if (!kindRefusal_.empty()) throw PlatformError(errorcode::PathFileAccess, path_, kindRefusal_);
  if (writeRefusal_ != 0) throwErrno(writeRefusal_, "write", path_);
  if (journal_ != nullptr) {
    deferWrite(offset, bytes);
  } else {
    writeToFile(offset, bytes);
  }
}

void RecordFile::writeToFile(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  if (const int error = pwriteAll(fd_, bytes, offset, written)) {
    // A record left half written behind the end would read as one of its own: the file keeps its length.
    if (offset + written > fileSize_ && !cutBackTo(fileSize_)) fileSize_ = offset + written;
    bufferFirst_ = 0;  // the record may be partly written
    throwErrno(error, "write", path_);
  }
  fileSize_ = std::max(fileSize_, offset + bytes.size());
  copyIntoBuffer(offset, bytes);
}

// What a record overwrites is what the file holds before the change's first write of it; the file's size before
// the change is the one kept first. What the run overwrites is read once, from its first record not yet kept.
void RecordFile::deferWrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  const std::uint64_t end = offset + bytes.size();
  std::optional<std::uint64_t> beforeOffset;
  std::vector<std::uint8_t> before;  // the whole records from beforeOffset on that the file holds bytes of
  for (std::uint64_t at = offset; at < end; at += length_) {
    const auto record = bytes.subspan(at - offset, length_);
    // The insertion succeeds at the record's first write in this change. Later writes must not be
    // journalled, or new bytes would be kept as the old ones.
    if (keptRecords_.insert(at).second) {
      if (!beforeOffset) {
        journal_->keepSize(path_, fileSize_);
        beforeOffset = at;
        // At length 128, a run of 4 records from byte 256 in a file of 600 bytes gives (600 - 256
        // + 127) / 128 = 3 held records: 384 bytes are read, and the fourth record, new to the
        // file, has no old bytes to keep.
        const std::uint64_t heldRecords = at < fileSize_ ? (fileSize_ - at + length_ - 1) / length_ : 0;
        before.resize(std::min(end - at, heldRecords * length_));
        // readAt() lays pending writes over what it reads, but a record that has one is in
        // keptRecords_ already, so those bytes do not go to the journal.
        readAt(at, before);
      }
      if (at < fileSize_) {
        journal_->keepBytes(path_, at, std::span<const std::uint8_t>(before).subspan(at - *beforeOffset, length_));
      }
    }
    std::vector<std::uint8_t>& waiting = pending_[at];
    // A record written again keeps its first place in the order and takes the new bytes.
    if (waiting.empty()) pendingOrder_.push_back(at);
    waiting.assign(record.begin(), record.end());
  }
  copyIntoBuffer(offset, bytes);
}

void RecordFile::copyIntoBuffer(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (bufferFirst_ == 0) return;
  const std::uint64_t bufferStart = std::uint64_t{bufferFirst_ - 1} * length_;
  // With length 100 and records 3 and 4 buffered (bytes 200 to 399), a run over records 2 and 3
  // overlaps at 200 to 299, so its second hundred bytes go to the buffer's start.
  const std::uint64_t from = std::max(offset, bufferStart);
  const std::uint64_t to = std::min(offset + bytes.size(), bufferStart + buffer_.size());
  if (from < to) {
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from - offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(to - offset),
              buffer_.begin() + static_cast<std::ptrdiff_t>(from - bufferStart));
  }
}

// Starts or ends a change. Writes still waiting are dropped, so writePending() must come first if
// they are to reach the file. The journal is held by plain pointer and must live until it is
// replaced here or by close().
void RecordFile::keepChangesIn(OverwriteKeeper* journal) {
  journal_ = journal;
  keptRecords_.clear();
  pendingOrder_.clear();
  if (!pending_.empty()) {
    pending_.clear();
    bufferFirst_ = 0;  // the buffer holds writes that were dropped
  }
}

// In the order of their first writes, so that what the data files promise of the order of their writes holds
// (the DAT record of an entry after its DA2 and DA3 records, a new entry before the link to it).
void RecordFile::writePending() {
  // Taken out first, so a failure leaves nothing waiting to be written twice. keptRecords_ stays:
  // later writes in the same change must not journal these records again.
  std::map<std::uint64_t, std::vector<std::uint8_t>> pending = std::exchange(pending_, {});
  const std::vector<std::uint64_t> order = std::exchange(pendingOrder_, {});
  if (!pending.empty()) stored_ = {0, 0};  // the writes may fill a hole
  try {
    for (std::size_t first = 0; first < order.size();) {
      std::vector<std::uint8_t> bytes = std::move(pending.at(order[first]));
      std::size_t next = first + 1;
      // Neighbours are joined into one write if they also follow each other in the order: at
      // length 128 the offsets 0, 128, 512 give 256 bytes at 0 and 128 at 512, while 128, 0 stay
      // two writes.
      for (; next < order.size() && order[next] == order[first] + bytes.size(); ++next) {
        const std::vector<std::uint8_t>& record = pending.at(order[next]);
        bytes.insert(bytes.end(), record.begin(), record.end());
      }
      writeToFile(order[first], bytes);
      first = next;
    }
  } catch (...) {
    bufferFirst_ = 0;  // the buffer holds writes that never reached the file
    throw;
  }
}

bool RecordFile::cutBackTo(std::uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

void RecordFile::startSync() noexcept {
  // Starts writing changed pages out without waiting for them to finish. Errors are ignored, so
  // sync() is still needed to know that the data has arrived.
  if (fd_ >= 0 && writeRefusal_ == 0) static_cast<void>(::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE));
}

void RecordFile::sync() {
  requireOpen("sync");
  if (writeRefusal_ != 0) return;
  if (::fdatasync(fd_) != 0) throwErrno(errno, "sync", path_);
  // A file whose last name has gone (its directory or drive removed under the program) takes writes that no
  // one will ever read again: like a disk taken out of its drive, it is not ready.
  struct stat status {};
  if (::fstat(fd_, &status) != 0) throwErrno(errno, "stat", path_);
  if (status.st_nlink == 0)
    throw PlatformError(errorcode::DiskNotReady, path_, "no longer on its disk (removed while open)");
}

void RecordFile::close() {
  if (fd_ < 0) return;
  // Cleared before a step can throw, so the destructor does not close the number again. Writes
  // still waiting are dropped by the next line, not written.
  const int fd = std::exchange(fd_, -1);
  keepChangesIn(nullptr);
  bufferFirst_ = 0;
  stored_ = {0, 0};
  buffer_.clear();
  if (::close(fd) != 0 && errno != EINTR) throwErrno(errno, "close", path_);
}

}  // namespace kornix::platform
