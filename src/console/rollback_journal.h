#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>

namespace kornix::console {

// A rollback journal: what a change of several files needs to put every one of them back as it was, kept in a
// file of its own beside them, so that a change cut off at any moment (a power cut, a kill, a failed write) is
// undone by the next program that opens the files.
//
// How to use it:
//   1. `RollbackJournal journal = RollbackJournal::begin(path);` creates the journal (a file left over from a
//      change cut off is never overwritten: play it back first, see 5).
//   2. Before a file is changed, keep what the change overwrites: `keepSize` (the size to cut the file back
//      to), `keepBytes` (the old bytes at an offset, when the caller holds them) or `keepRange` (the same, read
//      from the file), or `keepWholeFile` for a file changed too widely to keep piece by piece.
//   3. `makeDurable()` before the first write that what was kept covers; keep more and call it again before
//      each further group of writes.
//   4. Make the changed files durable (fdatasync), then `finish()`: the journal is removed, and that removal
//      is the moment the change is done.
//   5. A change that fails on the way calls `rollBack()`, which puts the files back at once. A program that
//      opens the files calls `playBack(path)` first: it puts the files back from a journal left over and
//      removes it (true), or finds none (false).
// A journal dropped without finish() or rollBack() stays on disk, to be played back by the next program.
// Files are named by path; the journal names them from its own directory, so that files moved together with
// their journal are put back where they now are. Failures raise PlatformError naming the journal or the file.
//
// What a power cut may leave of the journal: the records up to its last makeDurable(), and any of those after
// it. Each record carries a checksum, and the journal counts as ending at its first record that is cut short
// or damaged: a record after that one was written after the last makeDurable() too, and what it covers was
// not written yet.
class RollbackJournal {
 public:
  RollbackJournal() = default;
  RollbackJournal(RollbackJournal&& other) noexcept;
  RollbackJournal& operator=(RollbackJournal&& other) noexcept;
  RollbackJournal(const RollbackJournal&) = delete;
  RollbackJournal& operator=(const RollbackJournal&) = delete;
  ~RollbackJournal();

  // Creates the journal O_CREAT|O_EXCL|O_NOFOLLOW: an existing file or link of that name fails (code 75).
  static RollbackJournal begin(const std::string& path);

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // The size `file` has before the change; the first size kept for a file counts.
  void keepSize(const std::string& file, std::uint64_t size);
  // The bytes at `offset` of `file` before the change. Only what lies within the size kept for the file is
  // kept (a size must have been kept for it before): what lies beyond is cut off by playing back.
  void keepBytes(const std::string& file, std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Keeps the file's size and its bytes from `offset` for `length` bytes (those within the file), as they are
  // on disk now. A missing file is kept as an empty one.
  void keepRange(const std::string& file, std::uint64_t offset, std::uint64_t length);
  // Keeps the whole file as it is on disk now, to be written back whole.
  void keepWholeFile(const std::string& file);

  // Makes what was kept durable; the first time, also the journal's name in its directory.
  void makeDurable();
  // Removes the journal and makes the removal durable: the change is done.
  void finish();
  // Puts every file back as the journal has it now and removes the journal.
  void rollBack();

  // Puts back the files of the journal at `path` and removes it; false when there is none. Played back again
  // after being cut off half way, it gives the same files.
  static bool playBack(const std::string& path);

 private:
  class RecordWriter;
  // The size kept for the file: the first one kept counts.
  std::uint64_t keptSize(const std::string& file, std::uint64_t size);
  std::string storedName(const std::string& file) const;
  void close();

  int fd_ = -1;
  std::string path_;
  std::filesystem::path directory_;  // the journal's, absolute
  std::uint64_t end_ = 0;          // bytes of the journal written whole
  bool unsynced_ = false;          // records written since the last makeDurable()
  bool nameDurable_ = false;       // the directory has been flushed since the journal was created
  std::set<std::tuple<std::string, std::uint64_t, std::uint64_t>> kept_;  // ranges kept: file, offset, length
  std::map<std::string, std::uint64_t> sizes_;  // the size kept for each file
};

}  // namespace kornix::console
