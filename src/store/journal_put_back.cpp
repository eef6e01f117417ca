// Playing a rollback journal back: everything it holds is read and checked first, then the files are put back.
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/directory_sync.h"
#include "platform/file_kind.h"
#include "store/journal_io.h"
#include "store/journal_refused.h"
#include "store/rollback_journal.h"

namespace kornix::store {
namespace {

using journal::FileDescriptor;
using Reason = JournalRefused::Reason;

constexpr std::size_t CopyChunk = 1 << 20;
constexpr int OpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A name from a file, for a message: control bytes and what is not plain ASCII escaped, as `ls` quotes names.
std::string shown(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127 || c == '"' || c == '\\') {
      std::array<char, 5> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
      text += escaped.data();
    } else {
      text += c;
    }
  }
  return text + "\"";
}

std::string userNamed(uid_t uid) {
  const struct passwd* user = ::getpwuid(uid);
  const std::string number = "user " + std::to_string(uid);
  return user && user->pw_name ? std::string(user->pw_name) + " (" + number + ")" : number;
}

// The journal as found: open for reading, never followed through a link nor waited on.
struct OpenedJournal {
  std::string path;
  std::string name;
  FileDescriptor fd;
  struct stat status {};
  FileDescriptor directory;
};

// Only a journal of the user's, or of the owner of the files, that no one else may write, is put back.
void checkTrusted(const std::string& journal, const struct stat& status, int directory, const JournalledFiles& files) {
  if (status.st_uid != ::geteuid()) {
    struct stat owners {};
    const bool ownersFile = !files.ownerFile.empty() &&
                            ::fstatat(directory, files.ownerFile.c_str(), &owners, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISREG(owners.st_mode) && owners.st_uid == status.st_uid;
    if (!ownersFile) {
      throw JournalRefused(journal, Reason::OtherOwner,
                           "it belongs to " + userNamed(status.st_uid) + ", not to you or to the owner of " +
                               (files.ownerFile.empty() ? std::string("its files") : files.ownerFile));
    }
  }
  if ((status.st_mode & S_IWOTH) != 0 || ((status.st_mode & S_IWGRP) != 0 && status.st_gid != ::getegid())) {
    throw JournalRefused(journal, Reason::OthersMayWrite, "others may write it");
  }
}

// What lies at the journal's name is looked at before it is opened, and whose it is: a FIFO is never waited
// on, another user's journal never read.
std::optional<OpenedJournal> openJournal(const std::string& path, const JournalledFiles& files) {
  OpenedJournal journal{.path = path, .name = journal::plainNameOf(path), .fd = {}, .status = {}, .directory = {}};
  struct stat found {};
  if (::lstat(path.c_str(), &found) != 0) {
    if (errno == ENOENT) return std::nullopt;
    platform::throwErrno(errno, "open", path);
  }
  if (!S_ISREG(found.st_mode)) {
    throw JournalRefused(journal.name, Reason::NotAJournal,
                         "it is " + platform::fileKindName(found.st_mode) + ", not a journal");
  }
  const std::string directory = platform::directoryOf(path);
  journal.directory = FileDescriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!journal.directory.isOpen()) platform::throwErrno(errno, "open", directory);
  checkTrusted(journal.name, found, journal.directory.get(), files);
  journal.fd = FileDescriptor(::open(path.c_str(), O_RDONLY | OpenFlags));
  if (!journal.fd.isOpen()) {
    if (errno == ENOENT) return std::nullopt;
    throw JournalRefused(journal.name, Reason::Unreadable, std::string("it cannot be read: ") + std::strerror(errno));
  }
  journal.status = journal::statusOf(journal.fd.get(), path);
  if (journal.status.st_dev != found.st_dev || journal.status.st_ino != found.st_ino)
    platform::throwErrno(ESTALE, "open", path);
  return journal;
}

// One record of the durable part, its check passed.
struct FoundRecord {
  journal::Kind kind;
  std::string name;  // as the set names the file
  std::uint64_t offset;
  std::uint64_t length;
  std::uint64_t dataAt;  // where its data lies in the journal
};

// A file a journal puts back, as it is before put-back: no status when it does not exist.
struct Target {
  const JournalledFile* kind;
  std::uint64_t keptSize;  // the first size the journal keeps for it
  std::optional<struct stat> status;
  bool original = false;            // kept whole under its kept name, to be renamed back
  std::optional<struct stat> kept;  // of the file at its kept name
};

// What the records name and where they write, checked against the files' kinds as each record's head is read,
// before its data is: a planted record of a huge length is refused before anything of it is read.
class RecordRules {
 public:
  RecordRules(const std::string& journal, const JournalledFiles& files) : journal_(journal), files_(files) {}

  // The name of the file as the set has it.
  std::string check(journal::Kind kind, std::string_view name, std::uint64_t offset, std::uint64_t length) {
    const JournalledFile* file = files_.find(name);
    if (!file) refuse("it names " + shown(name) + ", which is not a file of the catalogue");
    const auto found = targets_.find(file->name);
    if (kind == journal::Kind::Absent) {
      if (file->holdsLock) refuse("it would remove " + file->name + ", on which the catalogue's lock is taken");
      if (found != targets_.end()) refuse("it says " + file->name + " did not exist after keeping its size");
      targets_.emplace(file->name, Target{.kind = file, .keptSize = 0, .status = {}, .original = false, .kept = {}});
    } else if (kind == journal::Kind::Original) {
      if (file->keptAs.empty()) refuse("it would put " + file->name + " back from a file it is never kept in");
      if (found != targets_.end()) refuse("it keeps " + file->name + " whole after another record of it");
      targets_.emplace(file->name, Target{.kind = file, .keptSize = 0, .status = {}, .original = true, .kept = {}});
    } else if (kind == journal::Kind::Size) {
      if (offset > file->largestSize) {
        refuse("it gives " + file->name + " a size of " + std::to_string(offset) +
               " bytes, more than a file of its kind can have");
      }
      if (found == targets_.end()) {
        targets_.emplace(file->name,
                         Target{.kind = file, .keptSize = offset, .status = {}, .original = false, .kept = {}});
      }
    } else if (found == targets_.end() || offset > found->second.keptSize || length > found->second.keptSize - offset) {
      refuse("it holds bytes of " + file->name + " beyond the size it keeps for it");
    }
    return file->name;
  }

  // The files named, each checked as it is now beneath the journal's directory.
  std::map<std::string, Target> targets(int directory, dev_t device) {
    for (auto& [name, target] : targets_) {
      if (target.original) target.kept = checked(directory, device, target.kind->keptAs, target.kind->largestSize);
      struct stat status {};
      if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // nothing to put back
        platform::throwErrno(errno, "open", name);
      }
      if (!S_ISREG(status.st_mode))
        refuse("it names " + name + ", which is " + platform::fileKindName(status.st_mode) + ", not a regular file");
      if (status.st_dev != device) refuse("it names " + name + ", which lies on another file system than the journal");
      if (target.kind->onlyGrows && target.keptSize > static_cast<std::uint64_t>(status.st_size)) {
        refuse("it would make " + name + " longer than it is");
      }
      target.status = status;
    }
    return std::move(targets_);
  }

 private:
  [[noreturn]] void refuse(const std::string& why) const { throw JournalRefused(journal_, Reason::Unsafe, why); }

  // The file a kept original lies in, when there is one: a regular file on the journal's device, of its kind's
  // size.
  std::optional<struct stat> checked(int directory, dev_t device, const std::string& name, std::uint64_t largest) {
    struct stat status {};
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return std::nullopt;  // not renamed aside yet, or already back
      platform::throwErrno(errno, "open", name);
    }
    if (!S_ISREG(status.st_mode))
      refuse("it names " + name + ", which is " + platform::fileKindName(status.st_mode) + ", not a regular file");
    if (status.st_dev != device) refuse("it names " + name + ", which lies on another file system than the journal");
    if (static_cast<std::uint64_t>(status.st_size) > largest) {
      refuse("it would put back " + name + ", larger than a file of its kind can be");
    }
    return status;
  }

  const std::string& journal_;
  const JournalledFiles& files_;
  std::map<std::string, Target> targets_;
};

// Hands `length` bytes of the file at `offset` to `take`, a chunk at a time; false when the file ends before.
template <typename Take>
bool readChunks(int fd, std::uint64_t offset, std::uint64_t length, const std::string& path, Take&& take) {
  std::vector<std::uint8_t> chunk;
  for (std::uint64_t done = 0; done < length;) {
    chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(CopyChunk, length - done)));
    if (!journal::readAt(fd, chunk, offset + done, path)) return false;
    take(std::span<const std::uint8_t>(chunk));
    done += chunk.size();
  }
  return true;
}

// The CRC-32 of `length` bytes of the file at `offset`; nothing when it ends before.
std::optional<std::uint32_t> checkOf(int fd, std::uint64_t offset, std::uint64_t length, const std::string& path) {
  std::uint32_t check = 0;
  if (!readChunks(fd, offset, length, path, [&](std::span<const std::uint8_t> chunk) {
        check = journal::crc32(check, chunk);
      })) {
    return std::nullopt;
  }
  return check;
}

// The records the header counts, each whole, in turn: the summary's, each with the bytes it keeps behind the
// summary, then those describing themselves, numbered and checked with the journal's salt.
std::vector<FoundRecord> durableRecords(const OpenedJournal& journal, const journal::Header& header,
                                        RecordRules& rules) {
  const auto size = static_cast<std::uint64_t>(journal.status.st_size);
  std::vector<FoundRecord> records;
  std::uint64_t at = header.recordsAt;
  const auto damagedIn = [&](std::uint32_t number) {
    return JournalRefused(journal.name, Reason::Damaged,
                          "it is damaged in record " + std::to_string(number + 1) + " of " +
                              std::to_string(header.records));
  };
  for (std::uint32_t number = 0; number < header.summary.size(); ++number) {
    const journal::SummaryEntry& entry = header.summary[number];
    FoundRecord record{.kind = entry.kind,
                       .name = rules.check(entry.kind, entry.name, entry.offset, entry.length),
                       .offset = entry.offset,
                       .length = entry.length,
                       .dataAt = at};
    if (record.length > size || at > size - record.length ||
        checkOf(journal.fd.get(), at, record.length, journal.path) != entry.keptCheck) {
      throw damagedIn(number);
    }
    at += record.length;
    records.push_back(std::move(record));
  }
  for (auto number = static_cast<std::uint32_t>(header.summary.size()); number < header.records; ++number) {
    const auto damaged = [&] { return damagedIn(number); };
    std::array<std::uint8_t, journal::RecordHead> head{};
    if (size < at + head.size() || !journal::readAt(journal.fd.get(), head, at, journal.path)) throw damaged();
    const std::optional<journal::RecordHeadFields> fields = journal::decodeRecordHead(head);
    if (!fields || fields->number != number || (fields->kind != journal::Kind::Bytes && fields->length != 0) ||
        ((fields->kind == journal::Kind::Absent || fields->kind == journal::Kind::Original) && fields->offset != 0)) {
      throw damaged();
    }
    std::vector<std::uint8_t> named(fields->nameLength + journal::CheckBytes);
    if (!journal::readAt(journal.fd.get(), named, at + head.size(), journal.path)) throw damaged();
    journal::RecordCheck check(header.salt);
    check.add(head);
    check.add(std::span(named).first(fields->nameLength));
    if (journal::getLittleEndian<std::uint32_t>(&named[fields->nameLength]) != check.value()) throw damaged();
    check.add(std::span(named).last(journal::CheckBytes));
    const std::string name(named.begin(), named.begin() + fields->nameLength);
    FoundRecord record{.kind = fields->kind,
                       .name = rules.check(fields->kind, name, fields->offset, fields->length),
                       .offset = fields->offset,
                       .length = fields->length,
                       .dataAt = at + head.size() + named.size()};
    if (record.length > size || record.dataAt + record.length + journal::CheckBytes > size) throw damaged();
    if (!readChunks(journal.fd.get(), record.dataAt, record.length, journal.path,
                    [&](std::span<const std::uint8_t> chunk) { check.add(chunk); })) {
      throw damaged();
    }
    std::array<std::uint8_t, journal::CheckBytes> stored{};
    if (!journal::readAt(journal.fd.get(), stored, record.dataAt + record.length, journal.path) ||
        journal::getLittleEndian<std::uint32_t>(stored.data()) != check.value()) {
      throw damaged();
    }
    at = record.dataAt + record.length + journal::CheckBytes;
    records.push_back(std::move(record));
  }
  return records;
}

// The files a journal puts back, each opened for reading once, and for writing only when it differs from what
// the journal holds: a change cut off before it wrote anything is undone on files that may only be read.
class FilesToRestore {
 public:
  FilesToRestore(int directory, const std::map<std::string, Target>& targets)
      : directory_(directory), targets_(targets) {}

  // The file open for reading, or -1 when it does not exist.
  int reader(const std::string& name) {
    Opened& file = opened(name);
    return file.reader.isOpen() ? file.reader.get() : -1;
  }
  int writer(const std::string& name) {
    Opened& file = opened(name);
    if (!file.writer.isOpen()) file.writer = openAs(name, O_WRONLY);
    return file.writer.get();
  }
  // Removes the file, still the one checked before, from the directory.
  void remove(const std::string& name) {
    if (reader(name) < 0) return;
    struct stat now {};
    if (::fstatat(directory_, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return;
      platform::throwErrno(errno, "open", name);
    }
    const struct stat& checked = *targets_.at(name).status;
    if (now.st_dev != checked.st_dev || now.st_ino != checked.st_ino) platform::throwErrno(ESTALE, "remove", name);
    if (::unlinkat(directory_, name.c_str(), 0) != 0 && errno != ENOENT) platform::throwErrno(errno, "remove", name);
    directoryChanged_ = true;
  }
  // Renames the file kept under its kept name, still the one checked before, back over the file.
  void putBackOriginal(const std::string& name) {
    const Target& target = targets_.at(name);
    if (!target.kept) return;
    const std::string& kept = target.kind->keptAs;
    struct stat now {};
    if (::fstatat(directory_, kept.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) platform::throwErrno(errno, "open", kept);
    if (now.st_dev != target.kept->st_dev || now.st_ino != target.kept->st_ino)
      platform::throwErrno(ESTALE, "rename", kept);
    if (::renameat(directory_, kept.c_str(), directory_, name.c_str()) != 0)
      platform::throwErrno(errno, "rename", kept);
    directoryChanged_ = true;
  }
  // The files written made durable, and the removals and renames with the directory, before the journal goes.
  void syncAll(const std::string& directory) {
    for (const auto& [name, file] : files_) {
      if (file.writer.isOpen() && ::fdatasync(file.writer.get()) != 0) platform::throwErrno(errno, "sync", name);
    }
    if (directoryChanged_) platform::syncDirectory(directory);
  }

 private:
  struct Opened {
    FileDescriptor reader;
    FileDescriptor writer;
  };
  Opened& opened(const std::string& name) {
    const auto [found, isNew] = files_.try_emplace(name);
    if (isNew && targets_.at(name).status) found->second.reader = openAs(name, O_RDONLY);
    return found->second;
  }
  // The file checked before, beneath the directory: the same one still, or the put-back stops.
  FileDescriptor openAs(const std::string& name, int access) {
    FileDescriptor fd(::openat(directory_, name.c_str(), access | OpenFlags));
    if (!fd.isOpen()) platform::throwErrno(errno, "open", name);
    const struct stat now = journal::statusOf(fd.get(), name);
    const struct stat& checked = *targets_.at(name).status;
    if (now.st_dev != checked.st_dev || now.st_ino != checked.st_ino) platform::throwErrno(ESTALE, "open", name);
    return fd;
  }

  int directory_;
  const std::map<std::string, Target>& targets_;
  std::map<std::string, Opened> files_;
  bool directoryChanged_ = false;
};

void restore(const FoundRecord& record, const OpenedJournal& journal, FilesToRestore& files) {
  if (record.kind == journal::Kind::Absent) {
    files.remove(record.name);
    return;
  }
  if (record.kind == journal::Kind::Original) {
    files.putBackOriginal(record.name);
    return;
  }
  const int reader = files.reader(record.name);
  if (reader < 0) return;
  if (record.kind == journal::Kind::Size) {
    if (static_cast<std::uint64_t>(journal::statusOf(reader, record.name).st_size) > record.offset &&
        ::ftruncate(files.writer(record.name), static_cast<off_t>(record.offset)) != 0) {
      platform::throwErrno(errno, "truncate", record.name);
    }
    return;
  }
  std::vector<std::uint8_t> kept;
  std::vector<std::uint8_t> now;
  for (std::uint64_t done = 0; done < record.length;) {
    kept.resize(static_cast<std::size_t>(std::min<std::uint64_t>(CopyChunk, record.length - done)));
    if (!journal::readAt(journal.fd.get(), kept, record.dataAt + done, journal.path))
      platform::throwErrno(EIO, "read", journal.path);
    now.resize(kept.size());
    if (!journal::readAt(reader, now, record.offset + done, record.name) || now != kept) {
      journal::writeAt(files.writer(record.name), kept, record.offset + done, record.name);
    }
    done += kept.size();
  }
}

// Whether every file is as the summary has it before the change: each size kept, each file kept as
// absent missing, each file kept by renaming it aside still at its name, and the bytes kept at each place there
// still. Files are only read, as checked for put-back.
bool filesAsSummarised(const OpenedJournal& journal, const journal::Header& header, const JournalledFiles& set) {
  RecordRules rules(journal.name, set);
  std::vector<std::string> names;
  for (const journal::SummaryEntry& entry : header.summary) {
    names.push_back(rules.check(entry.kind, entry.name, entry.offset, entry.length));
  }
  const std::map<std::string, Target> targets = rules.targets(journal.directory.get(), journal.status.st_dev);
  FilesToRestore files(journal.directory.get(), targets);
  for (std::size_t n = 0; n < names.size(); ++n) {
    const journal::SummaryEntry& entry = header.summary[n];
    const std::optional<struct stat>& status = targets.at(names[n]).status;
    if (entry.kind == journal::Kind::Absent) {
      if (status) return false;
      continue;
    }
    if (entry.kind == journal::Kind::Original) {  // not yet renamed aside
      if (!status || targets.at(names[n]).kept) return false;
      continue;
    }
    const std::uint64_t size = status ? static_cast<std::uint64_t>(status->st_size) : 0;
    if (entry.kind == journal::Kind::Size) {
      if (size != entry.offset) return false;
      continue;
    }
    if (!status || entry.offset + entry.length > size) return false;
    if (checkOf(files.reader(names[n]), entry.offset, entry.length, names[n]) != entry.keptCheck) return false;
  }
  return true;
}

// A journal with other names (a directory of hard links) is marked ended before its name here goes, so that
// no other name of it is ever put back over a later change.
void removeJournal(const OpenedJournal& journal, const journal::Header& header) {
  if (journal::statusOf(journal.fd.get(), journal.path).st_nlink > 1) {
    FileDescriptor writer(::open(journal.path.c_str(), O_WRONLY | OpenFlags));
    if (!writer.isOpen()) platform::throwErrno(errno, "open", journal.path);
    const struct stat now = journal::statusOf(writer.get(), journal.path);
    if (now.st_dev != journal.status.st_dev || now.st_ino != journal.status.st_ino)
      platform::throwErrno(ESTALE, "open", journal.path);
    journal::Header ended = header;
    ended.state = journal::State::Ended;
    journal::writeAt(writer.get(), journal::encodeHeader(ended), 0, journal.path);
    if (::fdatasync(writer.get()) != 0) platform::throwErrno(errno, "sync", journal.path);
  }
  if (::unlink(journal.path.c_str()) != 0) platform::throwErrno(errno, "remove", journal.path);
  platform::syncDirectory(platform::directoryOf(journal.path));
}

// A stale journal goes under a name of its own beside it (VIDEOS.KXJ.STALE, VIDEOS.KXJ.STALE2, ...), never
// over another file.
std::string setAside(const OpenedJournal& journal) {
  for (int attempt = 1; attempt <= 99; ++attempt) {
    const std::string name = journal.name + ".STALE" + (attempt == 1 ? "" : std::to_string(attempt));
    if (::renameat2(AT_FDCWD, journal.path.c_str(), journal.directory.get(), name.c_str(), RENAME_NOREPLACE) == 0) {
      platform::syncDirectory(platform::directoryOf(journal.path));
      return name;
    }
    if (errno != EEXIST) platform::throwErrno(errno, "rename", journal.path);
  }
  platform::throwErrno(EEXIST, "rename", journal.path);
}

}  // namespace

RollbackJournal::PutBack RollbackJournal::putBackLeftover(const std::string& path, const JournalledFiles& files) {
  std::optional<OpenedJournal> journal = openJournal(path, files);
  if (!journal) return {};

  std::array<std::uint8_t, journal::HeaderSize + journal::LongestSummary> first{};
  const std::size_t present = static_cast<std::size_t>(
      std::min<std::uint64_t>(first.size(), static_cast<std::uint64_t>(journal->status.st_size)));
  if (!journal::readAt(journal->fd.get(), std::span(first).first(present), 0, path))
    platform::throwErrno(EIO, "read", path);
  journal::Header header;
  switch (journal::classifyHeader(std::span(first).first(present), header)) {
    case journal::HeaderKind::NeverDurable:
      // Cleared, or whatever follows was never flushed: no write it covers was begun.
      removeJournal(*journal, header);
      return {};
    case journal::HeaderKind::Foreign:
      throw JournalRefused(journal->name, Reason::NotAJournal, "it is not a journal of kornix");
    case journal::HeaderKind::OtherVersion:
      throw JournalRefused(journal->name, Reason::OtherVersion, "it was written by another version of kornix");
    case journal::HeaderKind::Damaged:
      throw JournalRefused(journal->name, Reason::Damaged, "its header is damaged");
    case journal::HeaderKind::Journal:
      break;
  }
  if (header.state == journal::State::Ended) return {.found = Found::SetAside, .setAsideAs = setAside(*journal)};

  RecordRules rules(journal->name, files);
  std::vector<FoundRecord> records;
  try {
    records = durableRecords(*journal, header, rules);
  } catch (const JournalRefused& refused) {
    // Records that do not check out behind a header written with them: the flush that was to make them durable
    // was cut off when every file is as before the change, else they were damaged after it.
    if (refused.reason() != Reason::Damaged || !header.writtenWithRecords ||
        !filesAsSummarised(*journal, header, files)) {
      throw;
    }
    removeJournal(*journal, header);
    return {};
  }
  const std::map<std::string, Target> targets = rules.targets(journal->directory.get(), journal->status.st_dev);
  FilesToRestore restored(journal->directory.get(), targets);
  // The latest record first: the first bytes kept of a place and the first size kept of a file are the ones
  // from before the change, and they are written last (a file that did not exist, kept so first, is removed
  // last; one kept whole, so first, is renamed back last).
  for (auto record = records.rbegin(); record != records.rend(); ++record) restore(*record, *journal, restored);
  restored.syncAll(platform::directoryOf(path));
  removeJournal(*journal, header);
  return {.found = Found::PutBack, .setAsideAs = {}};
}

}  // namespace kornix::store
