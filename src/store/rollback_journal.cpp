#include "store/rollback_journal.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/directory_sync.h"
#include "platform/file_kind.h"
#include "store/journal_io.h"
#include "store/journal_refused.h"

namespace kornix::store {
namespace {

using journal::FileDescriptor;

constexpr std::size_t CopyChunk = 1 << 20;
// Most bytes of records held for the first header: a change that keeps more writes them as it keeps them, and
// makes them durable before a header counts them.
constexpr std::size_t HeldLimit = 256 << 10;

std::filesystem::path absolutePath(const std::string& file) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(file, error);
  if (error) platform::throwErrno(error.value(), "find", file);
  return path.lexically_normal();
}

journal::Salt drawnSalt(const std::string& path) {
  journal::Salt salt{};
  std::size_t done = 0;
  while (done < salt.size()) {
    const ssize_t n = ::getrandom(salt.data() + done, salt.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) platform::throwErrno(errno, "create", path);
    done += static_cast<std::size_t>(n);
  }
  return salt;
}

std::uint64_t sizeOf(int fd, const std::string& path) {
  return static_cast<std::uint64_t>(journal::statusOf(fd, path).st_size);
}

FileDescriptor openToKeep(const std::string& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen() && errno != ENOENT) platform::throwErrno(errno, "open", file);
  return fd;
}

// Put-back never follows a link, so a change is made only to files that are the catalogue's own: a file of
// the set that is a symbolic link (even the user's own, which reading follows) refuses the change before
// anything is written.
void refuseLinkedFiles(const std::filesystem::path& directory, const JournalledFiles& files) {
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (files.find(name) != nullptr && entry.is_symlink(error)) {
      throw platform::PlatformError(platform::errorcode::PathFileAccess, name,
                                    "it is a symbolic link, which a change does not follow");
    }
  }
}

}  // namespace

// Writes one record at the journal's end, or, until the first header is written, to the records held for it; a
// record that cannot be written whole is cut off again, so that the records after it are still read.
class RollbackJournal::RecordWriter {
 public:
  RecordWriter(RollbackJournal& journal, journal::Kind kind, const std::string& name, std::uint64_t offset,
               std::uint64_t length)
      : journal_(journal),
        check_(journal.salt_),
        summarised_{.kind = kind, .name = name, .offset = offset, .length = length, .keptCheck = 0} {
    if (journal.holding_ && journal.held_.size() + length > HeldLimit) journal.writeHeldRecords();
    start_ = journal.holding_ ? journal.held_.size() : journal.end_;
    heldDataStart_ = journal.heldData_.size();
    at_ = start_;
    const auto head = journal::encodeRecordHead({.kind = kind,
                                                 .nameLength = static_cast<std::uint8_t>(name.size()),
                                                 .number = journal.records_,
                                                 .offset = offset,
                                                 .length = length});
    buffer_.assign(head.begin(), head.end());
    buffer_.insert(buffer_.end(), name.begin(), name.end());
    journal::RecordCheck headCheck(journal.salt_);
    headCheck.add(buffer_);
    journal::putLittleEndian(buffer_, headCheck.value());
  }

  void data(std::span<const std::uint8_t> bytes) {
    summarised_.keptCheck = journal::crc32(summarised_.keptCheck, bytes);
    if (journal_.holding_) journal_.heldData_.insert(journal_.heldData_.end(), bytes.begin(), bytes.end());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= CopyChunk) flush();
  }

  void finish() {
    check_.add(buffer_);
    journal::putLittleEndian(buffer_, check_.value());
    writeBuffer();
    if (!journal_.holding_) journal_.end_ = at_;
    finished_ = true;
    ++journal_.records_;
    journal_.summarise(std::move(summarised_));
  }

  ~RecordWriter() {
    if (finished_) return;
    if (journal_.holding_) {
      journal_.held_.resize(start_);
      journal_.heldData_.resize(heldDataStart_);
    } else if (at_ != journal_.end_ && journal_.fd_ >= 0) {
      const int cut = ::ftruncate(journal_.fd_, static_cast<off_t>(journal_.end_));
      static_cast<void>(cut);  // the failure being raised is the one to report
    }
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

 private:
  void flush() {
    check_.add(buffer_);
    writeBuffer();
  }
  void writeBuffer() {
    if (journal_.holding_) {
      journal_.held_.insert(journal_.held_.end(), buffer_.begin(), buffer_.end());
    } else {
      journal::writeAt(journal_.fd_, buffer_, at_, journal_.path_);
    }
    at_ += buffer_.size();
    buffer_.clear();
  }

  RollbackJournal& journal_;
  std::uint64_t start_ = 0;
  std::size_t heldDataStart_ = 0;
  std::uint64_t at_ = 0;
  bool finished_ = false;
  journal::RecordCheck check_;
  journal::SummaryEntry summarised_;  // what the record keeps, for the summary
  std::vector<std::uint8_t> buffer_;
};

RollbackJournal::RollbackJournal(RollbackJournal&& other) noexcept { *this = std::move(other); }

RollbackJournal& RollbackJournal::operator=(RollbackJournal&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    directory_ = std::move(other.directory_);
    files_ = std::move(other.files_);
    salt_ = other.salt_;
    end_ = other.end_;
    records_ = other.records_;
    durableRecords_ = other.durableRecords_;
    nameDurable_ = other.nameDurable_;
    keptAbsent_ = other.keptAbsent_;
    originals_ = std::move(other.originals_);
    headerWritten_ = other.headerWritten_;
    holding_ = other.holding_;
    held_ = std::move(other.held_);
    heldData_ = std::move(other.heldData_);
    summary_ = std::move(other.summary_);
    summaryFits_ = other.summaryFits_;
    keptFile_ = std::exchange(other.keptFile_, nullptr);
    kept_ = std::move(other.kept_);
    sizes_ = std::move(other.sizes_);
  }
  return *this;
}

RollbackJournal::~RollbackJournal() { close(); }

void RollbackJournal::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

RollbackJournal RollbackJournal::prepared(const std::string& path, JournalledFiles files) {
  RollbackJournal journal;
  journal.path_ = path;
  journal.directory_ = absolutePath(path).parent_path();
  journal.files_ = std::move(files);
  refuseLinkedFiles(journal.directory_, journal.files_);
  journal.salt_ = drawnSalt(path);
  return journal;
}

// The header is written only at the first makeDurable(): until then the journal's first bytes are zero, which
// put-back takes for a change cut off before it wrote anything.
RollbackJournal RollbackJournal::begin(const std::string& path, JournalledFiles files) {
  RollbackJournal journal = prepared(path, std::move(files));
  journal.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (journal.fd_ < 0) platform::throwErrno(errno, "create", path);
  return journal;
}

// A kept journal is taken up only while it is cleared and has no other name: a name made meanwhile (a
// directory of hard links) holds the cleared header and is left so, and the change gets a journal of its own.
RollbackJournal RollbackJournal::begin(const std::string& path, JournalledFiles files, KeptJournalFile& kept) {
  RollbackJournal journal;
  if (kept.isCleared(path)) {
    journal = prepared(path, std::move(files));
    journal.fd_ = ::fcntl(kept.fd_.get(), F_DUPFD_CLOEXEC, 0);
    if (journal.fd_ < 0) platform::throwErrno(errno, "open", path);
    journal.nameDurable_ = kept.nameDurable_;
  } else {
    kept.release();
    journal = begin(path, std::move(files));
    kept.fd_ = FileDescriptor(::fcntl(journal.fd_, F_DUPFD_CLOEXEC, 0));
    if (!kept.fd_.isOpen()) platform::throwErrno(errno, "open", path);
    kept.path_ = path;
  }
  kept.cleared_ = false;
  journal.keptFile_ = &kept;
  return journal;
}

// Written again, the header counts records already durable, the summary's and those behind them.
void RollbackJournal::writeHeader(journal::State state) {
  const auto header = journal::encodeHeader(
      {.state = state, .records = records_, .salt = salt_, .writtenWithRecords = false, .summary = summary_});
  journal::writeAt(fd_, header, 0, path_);
}

void RollbackJournal::summarise(journal::SummaryEntry entry) {
  if (!summaryFits_ || headerWritten_) return;
  summary_.push_back(std::move(entry));
  summaryFits_ = journal::encodeSummary(summary_).has_value();
  if (!summaryFits_) summary_.clear();
}

void RollbackJournal::writeHeldRecords() {
  summaryFits_ = false;
  summary_.clear();
  journal::writeAt(fd_, held_, journal::HeaderSize, path_);
  end_ = journal::HeaderSize + held_.size();
  held_.clear();
  heldData_.clear();
  holding_ = false;
}

std::uint64_t RollbackJournal::keptSize(const std::string& name, std::uint64_t size) {
  const auto [kept, isNew] = sizes_.emplace(name, size);
  if (isNew) {
    try {
      if (size > files_.find(name)->largestSize) {
        throw platform::PlatformError(platform::errorcode::PathFileAccess, name,
                                      "it is larger than a file of its kind can be");
      }
      RecordWriter writer(*this, journal::Kind::Size, name, size, 0);
      writer.finish();
    } catch (...) {
      sizes_.erase(kept);
      throw;
    }
  }
  return kept->second;
}

std::string RollbackJournal::storedName(const std::string& file) const {
  const std::filesystem::path path = absolutePath(file);
  const std::string name = path.filename().string();
  if (path.parent_path() != directory_ || !files_.find(name)) {
    throw std::logic_error(file + " is not a file the journal " + path_ + " may name");
  }
  return name;
}

void RollbackJournal::keepSize(const std::string& file, std::uint64_t size) { keptSize(storedName(file), size); }

void RollbackJournal::keepBytes(const std::string& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  const std::string name = storedName(file);
  const auto size = sizes_.find(name);
  if (size == sizes_.end()) throw std::logic_error("bytes of " + name + " kept before its size");
  if (offset >= size->second || bytes.empty()) return;
  const auto within =
      bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), size->second - offset)));
  if (!kept_.emplace(name, offset, within.size()).second) return;  // the first bytes kept are the old ones
  try {
    RecordWriter writer(*this, journal::Kind::Bytes, name, offset, within.size());
    writer.data(within);
    writer.finish();
  } catch (...) {
    kept_.erase({name, offset, within.size()});
    throw;
  }
}

void RollbackJournal::keepRange(const std::string& file, std::uint64_t offset, std::uint64_t length) {
  const std::string name = storedName(file);
  const FileDescriptor fd = openToKeep(file);
  const std::uint64_t size = keptSize(name, fd.isOpen() ? sizeOf(fd.get(), file) : 0);
  if (offset >= size || length == 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(length, size - offset)));
  if (!journal::readAt(fd.get(), bytes, offset, file)) platform::throwErrno(EIO, "read", file);
  keepBytes(file, offset, bytes);
}

void RollbackJournal::keepWholeFile(const std::string& file) {
  const std::string name = storedName(file);
  const FileDescriptor fd = openToKeep(file);
  const std::uint64_t size = keptSize(name, fd.isOpen() ? sizeOf(fd.get(), file) : 0);
  if (size == 0 || !kept_.emplace(name, 0, size).second) return;
  try {
    RecordWriter writer(*this, journal::Kind::Bytes, name, 0, size);
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t done = 0; done < size;) {
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(CopyChunk, size - done)));
      if (!journal::readAt(fd.get(), chunk, done, file)) platform::throwErrno(EIO, "read", file);
      writer.data(chunk);
      done += chunk.size();
    }
    writer.finish();
  } catch (...) {
    kept_.erase({name, 0, size});
    throw;
  }
}

bool RollbackJournal::keepAbsent(const std::string& file) {
  const std::string name = storedName(file);
  if (files_.find(name)->holdsLock) throw std::logic_error(name + " holds the lock and is never removed");
  struct stat status {};
  if (::lstat(file.c_str(), &status) == 0 || sizes_.contains(name)) return false;
  if (errno != ENOENT) platform::throwErrno(errno, "open", file);
  sizes_.emplace(name, 0);
  try {
    RecordWriter writer(*this, journal::Kind::Absent, name, 0, 0);
    writer.finish();
  } catch (...) {
    sizes_.erase(name);
    throw;
  }
  keptAbsent_ = true;
  return true;
}

namespace {

// Removes whatever stands at `path`, a name of the journal's own; false when nothing does.
bool removeLeftAt(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return false;
    platform::throwErrno(errno, "open", path);
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) platform::throwErrno(errno, "remove", path);
  return true;
}

}  // namespace

// The journal says a file is kept before it is renamed, and what was at a kept name is gone for good before
// the journal says so: a power cut at any moment leaves each file under one of its two names, and a put-back
// that never renames a file of another change over it.
std::vector<std::string> RollbackJournal::keepOriginals(std::span<const std::string> files) {
  std::vector<std::string> keptAt;
  std::vector<std::size_t> renamed;  // of `files`
  bool removedLeftovers = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const std::string name = storedName(file);
    const JournalledFile& kind = *files_.find(name);
    if (kind.keptAs.empty() || sizes_.contains(name)) throw std::logic_error(name + " cannot be kept by its name");
    keptAt.push_back((std::filesystem::path(file).parent_path() / kind.keptAs).string());
    removedLeftovers |= removeLeftAt(keptAt.back());
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
      if (errno != ENOENT) platform::throwErrno(errno, "open", file);
      static_cast<void>(keepAbsent(file));
      continue;
    }
    if (!S_ISREG(status.st_mode)) {
      throw platform::PlatformError(platform::errorcode::PathFileAccess, name,
                          "it is " + platform::fileKindName(status.st_mode) + ", not a regular file");
    }
    if (static_cast<std::uint64_t>(status.st_size) > kind.largestSize) {
      throw platform::PlatformError(platform::errorcode::PathFileAccess, name,
                                    "it is larger than a file of its kind can be");
    }
    sizes_.emplace(name, 0);
    try {
      RecordWriter writer(*this, journal::Kind::Original, name, 0, 0);
      writer.finish();
    } catch (...) {
      sizes_.erase(name);
      throw;
    }
    renamed.push_back(i);
  }
  if (removedLeftovers) platform::syncDirectory(platform::directoryOf(path_));
  makeDurable();
  for (const std::size_t i : renamed) {
    if (::renameat2(AT_FDCWD, files[i].c_str(), AT_FDCWD, keptAt[i].c_str(), RENAME_NOREPLACE) != 0) {
      platform::throwErrno(errno, "rename", files[i]);
    }
    originals_.push_back(keptAt[i]);
  }
  if (!renamed.empty()) platform::syncDirectory(platform::directoryOf(path_));
  return keptAt;
}

void RollbackJournal::removeOriginals() noexcept {
  for (const std::string& original : std::exchange(originals_, {})) ::unlink(original.c_str());
}

void RollbackJournal::removeLeftOriginals(const std::string& path, const JournalledFiles& files) {
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  for (const JournalledFile& file : files.files) {
    if (file.keptAs.empty()) continue;
    try {
      static_cast<void>(removeLeftAt((directory / file.keptAs).string()));
    } catch (const platform::PlatformError&) {
      // left for keepOriginals, which removes it before it keeps a file there or fails saying why
    }
  }
}

// The first time, the header with the summary of the records and their bytes, with one flush:
// nothing it covers has been written yet, so a power cut that keeps only part of them leaves every file as the
// summary has it. Otherwise the records first, then the count that says they are there: a power cut between the two leaves
// the count of the last makeDurable(), whose records are whole.
void RollbackJournal::makeDurable() {
  if (fd_ < 0) platform::throwErrno(EBADF, "sync", path_);
  if (records_ != durableRecords_) {
    if (holding_ && summaryFits_) {
      const std::vector<std::uint8_t> header = journal::encodeHeader({.state = journal::State::Live,
                                                                      .records = records_,
                                                                      .salt = salt_,
                                                                      .writtenWithRecords = true,
                                                                      .summary = summary_});
      // The bytes first: a write cut short by a full disk leaves no header that counts them.
      journal::writeAt(fd_, heldData_, header.size(), path_);
      try {
        journal::writeAt(fd_, header, 0, path_);
      } catch (const platform::PlatformError&) {
        const int cut = ::ftruncate(fd_, 0);  // no header half written: nothing of the change was written
        static_cast<void>(cut);
        throw;
      }
      end_ = header.size() + heldData_.size();
      held_.clear();
      heldData_.clear();
      holding_ = false;
    } else {
      if (holding_) writeHeldRecords();
      if (::fdatasync(fd_) != 0) platform::throwErrno(errno, "sync", path_);
      writeHeader(journal::State::Live);
    }
    if (::fdatasync(fd_) != 0) platform::throwErrno(errno, "sync", path_);
    headerWritten_ = true;
    durableRecords_ = records_;
  }
  if (!nameDurable_) platform::syncDirectory(platform::directoryOf(path_));
  nameDurable_ = true;
  if (keptFile_) keptFile_->nameDurable_ = true;
}

// A journal with other names (a directory of hard links made while it was there) is marked ended before its
// name here goes, so that no other name of it is put back over a later change.
std::optional<platform::PlatformError> RollbackJournal::finish() {
  if (fd_ < 0) platform::throwErrno(EBADF, "remove", path_);
  if (keptFile_) {
    // Cleared, every name of it holds no change: no other name is ever put back over a later change.
    if (keptAbsent_ || !originals_.empty()) platform::syncDirectory(platform::directoryOf(path_));
    if (headerWritten_) {
      const std::array<std::uint8_t, journal::HeaderSize> cleared{};
      journal::writeAt(fd_, cleared, 0, path_);
      if (::fdatasync(fd_) != 0) platform::throwErrno(errno, "sync", path_);
    }
    keptFile_->cleared_ = true;
    close();
    removeOriginals();
    return std::nullopt;
  }
  if (journal::statusOf(fd_, path_).st_nlink > 1) {
    writeHeader(journal::State::Ended);
    if (::fdatasync(fd_) != 0) platform::throwErrno(errno, "sync", path_);
  }
  // The files created last before the journal goes (those written in the place of a kept original among them).
  if (keptAbsent_ || !originals_.empty()) platform::syncDirectory(platform::directoryOf(path_));
  if (::unlink(path_.c_str()) != 0) platform::throwErrno(errno, "remove", path_);
  close();
  try {
    platform::syncDirectory(platform::directoryOf(path_));
  } catch (const platform::PlatformError& flush) {
    return flush;  // the kept originals stay, for a power cut that would still undo the change
  }
  removeOriginals();
  return std::nullopt;
}

// The journal is the program's own; files that are no longer what it kept (one replaced by a link meanwhile)
// make putting them back a failure like any other.
void RollbackJournal::putBack() {
  if (fd_ < 0) platform::throwErrno(EBADF, "play back", path_);
  close();
  if (keptFile_) keptFile_->fd_.reset();  // put-back removes the journal: the next change creates it afresh
  try {
    putBackLeftover(path_, files_);
  } catch (const JournalRefused& refused) {
    throw platform::PlatformError(platform::errorcode::PathFileAccess, path_, refused.why());
  }
}

}  // namespace kornix::store
