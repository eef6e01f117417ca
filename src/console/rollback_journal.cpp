/*
 * Saves the old contents of files in a journal before they are changed, and puts them back if the
 * change is not completed. The caller begins a journal, keeps sizes and bytes, calls makeDurable()
 * before touching the files, and ends with finish(), which removes the journal, or rollBack(),
 * which plays it back. playBack() also works from the path alone, for a journal left by an earlier
 * run. RecordWriter appends checksummed records at end_, while readRecords() accepts them up to
 * the first one that does not check out. kept_ and sizes_ remember what is already journaled, so
 * that a later state is not taken for the old one.
 */
#include "console/rollback_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "console/directory_sync.h"
#include "console/platform_error.h"

namespace kornix::console {
namespace {

// The journal's layout: this 8-byte mark, then records, each
//   kind (1 byte) | path length (4) | offset (8) | data length (8) | path | data | CRC-32 of all before it (4)
// integers little-endian. A size record (kind 'S') has the size in place of the offset and no data; a bytes
// record (kind 'B') holds the old bytes at the offset.
constexpr std::array<std::uint8_t, 8> Mark{'K', 'O', 'R', 'N', 'I', 'X', 'J', '1'};
constexpr std::uint8_t SizeRecord = 'S';
constexpr std::uint8_t BytesRecord = 'B';
// The head is 21 bytes, so a size record for the path "x.dat" takes 21 + 5 + 4 = 30 bytes.
constexpr std::size_t RecordHead = 1 + 4 + 8 + 8;
constexpr std::size_t ChecksumBytes = 4;
constexpr std::size_t CopyChunk = 1 << 20;
// A path longer than this is no path of a journal this program wrote.
constexpr std::uint32_t LongestPath = 1 << 16;

// Each entry is the effect of one byte value on the checksum, worked out bit by bit from the low
// end, so that crc32() can take a whole byte in one step.
constexpr std::array<std::uint32_t, 256> crcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> CrcTable = crcTable();

// CRC-32 (as zlib's), carried on over pieces: start with 0.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  // Inverting at the start undoes the inversion at the end of the previous piece, so checksumming
  // two pieces in turn gives the same result as checksumming them joined.
  crc = ~crc;
  for (const std::uint8_t byte : bytes) crc = CrcTable[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return ~crc;
}

template <typename Integer>
void putLittleEndian(std::vector<std::uint8_t>& out, Integer value) {
  // The lowest byte goes first: a 32-bit 300 becomes 2C 01 00 00.
  for (std::size_t i = 0; i < sizeof(Integer); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <typename Integer>
Integer getLittleEndian(const std::uint8_t* bytes) {
  Integer value = 0;
  // The byte is widened to Integer before the shift; otherwise the upper bytes of a 64-bit value
  // would be shifted out of an int.
  for (std::size_t i = 0; i < sizeof(Integer); ++i) value |= static_cast<Integer>(Integer{bytes[i]} << (8 * i));
  return value;
}

// Works on the text of the path, apart from the current directory put before a relative one, so
// the file itself need not exist.
std::filesystem::path absolutePath(const std::string& file) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(file, error);
  if (error) throwErrno(error.value(), "find", file);
  return path.lexically_normal();
}

std::filesystem::path directoryPathOf(const std::string& journal) {
  return absolutePath(journal).parent_path();
}

std::string directoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent part and lies in the current directory.
  return parent.empty() ? "." : parent;
}

// A new name, or a name removed, lasts only once its directory is flushed.
void syncDirectoryOf(const std::string& path) { syncDirectory(directoryOf(path)); }

void writeAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing is raised as a full disk; going round again could loop without
    // end.
    if (n <= 0) throwErrno(n < 0 ? errno : ENOSPC, "write", path);
    done += static_cast<std::size_t>(n);
  }
}

// Reads `into.size()` bytes at `offset`; false when the file ends before.
bool readAt(int fd, std::span<std::uint8_t> into, std::uint64_t offset, const std::string& path) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwErrno(errno, "read", path);
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Owns one descriptor and closes it on every way out, exceptions included. It may hold -1 for a
// file that could not be opened, and a moved-from object holds -1 so that the descriptor is closed
// once.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::uint64_t sizeOf(int fd, const std::string& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) throwErrno(errno, "stat", path);
  return static_cast<std::uint64_t>(status.st_size);
}

// One record found whole in a journal being played back.
struct FoundRecord {
  std::uint8_t kind;
  std::string file;
  std::uint64_t offset;
  std::uint64_t length;
  std::uint64_t dataAt;  // where its data lies in the journal
};

// The records of the journal up to the first one cut short or damaged.
std::vector<FoundRecord> readRecords(int fd, const std::string& path) {
  std::vector<FoundRecord> records;
  std::array<std::uint8_t, Mark.size()> mark{};
  // A journal cut off before its mark was whole yields no records rather than an error, so
  // playback changes no file.
  if (!readAt(fd, mark, 0, path) || mark != Mark) return records;
  const std::uint64_t size = sizeOf(fd, path);
  std::vector<std::uint8_t> chunk;
  // No record is shorter than its head and checksum together, so fewer than 25 bytes left over
  // cannot hold one.
  for (std::uint64_t at = Mark.size(); at + RecordHead + ChecksumBytes <= size;) {
    std::array<std::uint8_t, RecordHead> head{};
    if (!readAt(fd, head, at, path)) break;
    FoundRecord record{.kind = head[0],
                       .file = {},
                       .offset = getLittleEndian<std::uint64_t>(&head[5]),
                       .length = getLittleEndian<std::uint64_t>(&head[13]),
                       .dataAt = 0};
    const auto pathLength = getLittleEndian<std::uint32_t>(&head[1]);
    // The path length is checked before it is used as a size, as a damaged head could otherwise
    // ask for gigabytes of memory.
    if ((record.kind != SizeRecord && record.kind != BytesRecord) || pathLength == 0 || pathLength > LongestPath) break;
    const std::uint64_t end = at + RecordHead + pathLength + record.length + ChecksumBytes;
    // A damaged length near the 64-bit limit can make end wrap to a small number; comparing the
    // length itself with the journal's size catches that.
    if (record.length > size || end > size) break;
    std::uint32_t crc = crc32(0, head);
    record.file.resize(pathLength);
    if (!readAt(fd, std::span(reinterpret_cast<std::uint8_t*>(record.file.data()), pathLength), at + RecordHead, path)) break;
    crc = crc32(crc, std::span(reinterpret_cast<const std::uint8_t*>(record.file.data()), pathLength));
    // Just the position of the data is remembered. The data is read here in chunks for the
    // checksum and again by restore(), so a large file kept whole does not have to fit in memory.
    record.dataAt = at + RecordHead + pathLength;
    for (std::uint64_t done = 0; done < record.length;) {
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(CopyChunk, record.length - done)));
      if (!readAt(fd, chunk, record.dataAt + done, path)) break;
      crc = crc32(crc, chunk);
      done += chunk.size();
    }
    std::array<std::uint8_t, ChecksumBytes> stored{};
    // The checksum is the last part of the record, so a record whose writing was interrupted fails
    // here or at the size test above.
    if (!readAt(fd, stored, end - ChecksumBytes, path) || getLittleEndian<std::uint32_t>(stored.data()) != crc) break;
    records.push_back(std::move(record));
    at = end;
  }
  return records;
}

// The files a journal puts back, each opened for reading once, and for writing only when it differs from what
// the journal holds: a change cut off before it wrote anything is undone on files that may only be read. A file
// that no longer exists has nothing to put back.
class FilesToRestore {
 public:
  // The file open for reading, or -1 when it does not exist.
  int reader(const std::string& file) {
    const Target& target = opened(file);
    return target.reader ? target.reader->get() : -1;
  }
  // Called once reader() has found the file: it opens an existing file and does not create one.
  int writer(const std::string& file) {
    Target& target = opened(file);
    if (!target.writer) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) throwErrno(errno, "open", file);
      target.writer.emplace(fd);
    }
    return target.writer->get();
  }
  void syncAll() {
    for (const auto& [file, target] : files_) {
      // Files that were not opened for writing were not changed and need no flush.
      if (target.writer && ::fdatasync(target.writer->get()) != 0) throwErrno(errno, "sync", file);
    }
  }

 private:
  struct Target {
    std::optional<FileDescriptor> reader;
    std::optional<FileDescriptor> writer;
  };
  Target& opened(const std::string& file) {
    // A missing file gets an entry too, without a reader, so later records for it do not try to
    // open it again.
    const auto [found, isNew] = files_.try_emplace(file);
    if (isNew) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 && errno != ENOENT) throwErrno(errno, "open", file);
      if (fd >= 0) found->second.reader.emplace(fd);
    }
    return found->second;
  }

  std::map<std::string, Target> files_;
};

void restore(const FoundRecord& record, int journal, const std::string& journalPath, FilesToRestore& files) {
  const int reader = files.reader(record.file);
  if (reader < 0) return;
  if (record.kind == SizeRecord) {
    // The cut only shortens. A file that is now shorter than its old size grows again through its
    // bytes records, whose writes may lie past the end.
    if (sizeOf(reader, record.file) > record.offset &&
        ::ftruncate(files.writer(record.file), static_cast<off_t>(record.offset)) != 0) {
      throwErrno(errno, "truncate", record.file);
    }
    return;
  }
  std::vector<std::uint8_t> kept;
  std::vector<std::uint8_t> now;
  for (std::uint64_t done = 0; done < record.length;) {
    kept.resize(static_cast<std::size_t>(std::min<std::uint64_t>(CopyChunk, record.length - done)));
    // readRecords() has already read these bytes, so a journal that ends early now has changed in
    // the meantime and is reported as an input error.
    if (!readAt(journal, kept, record.dataAt + done, journalPath)) throwErrno(EIO, "read", journalPath);
    now.resize(kept.size());
    // A file that ends inside the piece counts as different. Pieces that already match are left
    // alone, so repeating an interrupted playback writes only what still differs.
    if (!readAt(reader, now, record.offset + done, record.file) || now != kept) {
      writeAt(files.writer(record.file), kept, record.offset + done, record.file);
    }
    done += kept.size();
  }
}

}  // namespace

// Writes one record at the journal's end; a record that cannot be written whole is cut off again, so that the
// records after it are still read.
class RollbackJournal::RecordWriter {
 public:
  // The head goes out before the data, so length must be the exact total of what data() will be
  // given; a different total would put the checksum where the reader does not look for it.
  RecordWriter(RollbackJournal& journal, std::uint8_t kind, const std::string& file, std::uint64_t offset,
               std::uint64_t length)
      : journal_(journal), at_(journal.end_) {
    putLittleEndian(buffer_, kind);
    putLittleEndian(buffer_, static_cast<std::uint32_t>(file.size()));
    putLittleEndian(buffer_, offset);
    putLittleEndian(buffer_, length);
    buffer_.insert(buffer_.end(), file.begin(), file.end());
  }

  void data(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    // Small records stay in the buffer and go out in a single flush, while large ones leave in
    // pieces of about 1 MiB.
    if (buffer_.size() >= CopyChunk) flush();
  }

  void finish() {
    // crc_ covers the pieces already flushed, and buffer_ holds the rest. The sum must be taken
    // before its own four bytes are appended.
    const std::uint32_t crc = crc32(crc_, buffer_);
    putLittleEndian(buffer_, crc);
    flush();
    // end_ moves only now that the record is whole, so the next record overwrites whatever an
    // abandoned one left at this place.
    journal_.end_ = at_;
    journal_.unsynced_ = true;
  }

  ~RecordWriter() {
    if (at_ != journal_.end_ && journal_.fd_ >= 0) {
      const int cut = ::ftruncate(journal_.fd_, static_cast<off_t>(journal_.end_));
      static_cast<void>(cut);  // the failure being raised is the one to report
    }
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

 private:
  void flush() {
    crc_ = crc32(crc_, buffer_);
    writeAt(journal_.fd_, buffer_, at_, journal_.path_);
    at_ += buffer_.size();
    buffer_.clear();
  }

  RollbackJournal& journal_;
  std::uint64_t at_;
  std::uint32_t crc_ = 0;
  std::vector<std::uint8_t> buffer_;
};

RollbackJournal::RollbackJournal(RollbackJournal&& other) noexcept { *this = std::move(other); }

RollbackJournal& RollbackJournal::operator=(RollbackJournal&& other) noexcept {
  if (this != &other) {
    // The journal held so far is closed but not removed: its file stays on disk and can still be
    // played back by its path.
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    directory_ = std::move(other.directory_);
    end_ = other.end_;
    unsynced_ = other.unsynced_;
    nameDurable_ = other.nameDurable_;
    kept_ = std::move(other.kept_);
    sizes_ = std::move(other.sizes_);
  }
  return *this;
}

// Neither finishes nor rolls back: a journal dropped in the middle of a change stays on disk for a
// later playBack().
RollbackJournal::~RollbackJournal() { close(); }

void RollbackJournal::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

RollbackJournal RollbackJournal::begin(const std::string& path) {
  RollbackJournal journal;
  journal.path_ = path;
  journal.directory_ = directoryPathOf(path);
  // O_EXCL makes this fail when the name exists, so a journal still waiting to be played back is
  // not overwritten. O_RDWR serves the writer; playback opens the file anew.
  journal.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (journal.fd_ < 0) throwErrno(errno, "create", path);
  try {
    writeAt(journal.fd_, Mark, 0, path);
  } catch (const PlatformError&) {
    // The file was created just above, so removing it cannot take away an older journal, and the
    // next begin() is not refused because of it.
    journal.close();
    ::unlink(path.c_str());
    throw;
  }
  journal.end_ = Mark.size();
  journal.unsynced_ = true;
  return journal;
}

std::uint64_t RollbackJournal::keptSize(const std::string& file, std::uint64_t size) {
  // The first size given for a file stands for the life of the journal: if 300 was kept and the
  // file has since grown to 428, a second call writes nothing and returns 300.
  const auto [kept, isNew] = sizes_.emplace(file, size);
  if (isNew) {
    RecordWriter writer(*this, SizeRecord, file, size, 0);
    try {
      writer.finish();
    } catch (...) {
      // Without its record the size must not count as kept, so that another call tries again.
      sizes_.erase(kept);
      throw;
    }
  }
  return kept->second;
}

// Files are named in the journal from its own directory, so that a catalogue moved with its journal is put back
// where it now is.
std::string RollbackJournal::storedName(const std::string& file) const {
  // With the journal in /data/cat, the file /data/cat/x.dat is stored as "x.dat"; played back from
  // /mnt/cat it means /mnt/cat/x.dat. When no relative form exists the absolute path is stored.
  std::filesystem::path relative = absolutePath(file).lexically_relative(directory_);
  return relative.empty() ? absolutePath(file).string() : relative.string();
}

void RollbackJournal::keepSize(const std::string& file, std::uint64_t size) { keptSize(storedName(file), size); }

void RollbackJournal::keepBytes(const std::string& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  const std::string path = storedName(file);
  const auto size = sizes_.find(path);
  if (size == sizes_.end()) throw std::logic_error("bytes of " + path + " kept before its size");
  // Bytes past the old end are not old contents: the size record alone takes them away.
  if (offset >= size->second || bytes.empty()) return;
  // With an old size of 300, 128 bytes at offset 256 are trimmed to the 44 that lay within the
  // file.
  const auto within = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), size->second - offset)));
  // The key is the exact place and length, so an overlapping range of another length is journaled
  // as well. Playing back from the latest record to the earliest lets the older bytes win.
  if (!kept_.emplace(path, offset, within.size()).second) return;  // the first bytes kept are the old ones
  try {
    RecordWriter writer(*this, BytesRecord, path, offset, within.size());
    writer.data(within);
    writer.finish();
  } catch (...) {
    kept_.erase({path, offset, within.size()});
    throw;
  }
}

void RollbackJournal::keepRange(const std::string& file, std::uint64_t offset, std::uint64_t length) {
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 && errno != ENOENT) throwErrno(errno, "open", file);
  // A file that does not exist is kept with size 0 and no bytes; if it is created afterwards,
  // playback cuts it to nothing but leaves its name.
  const std::uint64_t size = keptSize(storedName(file), fd.get() < 0 ? 0 : sizeOf(fd.get(), file));
  if (offset >= size || length == 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(length, size - offset)));
  // The kept size may come from an earlier call; if the file has shrunk since then, the old bytes
  // can no longer be read and the call fails.
  if (!readAt(fd.get(), bytes, offset, file)) throwErrno(EIO, "read", file);
  keepBytes(file, offset, bytes);
}

void RollbackJournal::keepWholeFile(const std::string& file) {
  const std::string path = storedName(file);
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 && errno != ENOENT) throwErrno(errno, "open", file);
  const std::uint64_t size = keptSize(path, fd.get() < 0 ? 0 : sizeOf(fd.get(), file));
  // An empty or missing file is fully described by its size record.
  if (size == 0 || !kept_.emplace(path, 0, size).second) return;
  try {
    RecordWriter writer(*this, BytesRecord, path, 0, size);
    // The file is copied chunk by chunk into a single record, so memory use does not grow with the
    // file's size.
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t done = 0; done < size;) {
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(CopyChunk, size - done)));
      if (!readAt(fd.get(), chunk, done, file)) throwErrno(EIO, "read", file);
      writer.data(chunk);
      done += chunk.size();
    }
    writer.finish();
  } catch (...) {
    // Forgetting the entry lets a later call journal the file again instead of taking it as done.
    kept_.erase({path, 0, size});
    throw;
  }
}

// Must succeed before the kept files are changed, since after a crash playback can use only what
// reached the disk. The contents are flushed before the name, and a repeated call with nothing new
// costs no flush.
void RollbackJournal::makeDurable() {
  if (fd_ < 0) throwErrno(EBADF, "sync", path_);
  if (unsynced_ && ::fdatasync(fd_) != 0) throwErrno(errno, "sync", path_);
  unsynced_ = false;
  if (!nameDurable_) syncDirectoryOf(path_);
  nameDurable_ = true;
}

void RollbackJournal::finish() {
  if (fd_ < 0) throwErrno(EBADF, "remove", path_);
  // Closing sets fd_ to -1, so any further finish(), rollBack() or makeDurable() on this object
  // raises EBADF.
  close();
  // Removing the journal is what makes the change final, so the changed files must be durable
  // before this. The directory flush then keeps the name from coming back after a crash and
  // undoing a completed change.
  if (::unlink(path_.c_str()) != 0) throwErrno(errno, "remove", path_);
  syncDirectoryOf(path_);
}

void RollbackJournal::rollBack() {
  if (fd_ < 0) throwErrno(EBADF, "play back", path_);
  // playBack() opens the journal by its path, so the same code serves this case and a journal
  // found at a later start.
  close();
  playBack(path_);
}

bool RollbackJournal::playBack(const std::string& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // No journal means there is no change to undo, and false tells the caller so.
  if (fd.get() < 0 && errno == ENOENT) return false;
  if (fd.get() < 0) throwErrno(errno, "open", path);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) throwErrno(errno, "stat", path);
  if (!S_ISREG(status.st_mode)) throwErrno(EISDIR, "open", path);

  std::vector<FoundRecord> records = readRecords(fd.get(), path);
  const std::filesystem::path directory = directoryPathOf(path);
  // Joining with an absolute name gives that name unchanged, so files stored by absolute path are
  // found where they were, and the others relative to where the journal lies now.
  for (FoundRecord& record : records) record.file = (directory / record.file).lexically_normal().string();
  FilesToRestore files;
  // The latest record first: the first bytes kept of a place and the first size kept of a file are the ones
  // from before the change, and they are written last.
  for (auto record = records.rbegin(); record != records.rend(); ++record) restore(*record, fd.get(), path, files);
  // The restored files are flushed before the journal goes. If playback is interrupted earlier,
  // the journal is still there and can be played back again from the start.
  files.syncAll();
  if (::unlink(path.c_str()) != 0) throwErrno(errno, "remove", path);
  syncDirectoryOf(path);
  return true;
}

}  // namespace kornix::console
