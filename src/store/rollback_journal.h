#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/overwrite_keeper.h"
#include "platform/platform_error.h"
#include "store/journal_format.h"
#include "store/journal_kept_file.h"
#include "store/journalled_files.h"

namespace kornix::store {

// A rollback journal: what a change of several files needs to put every one of them back as it was, kept in a
// file of its own beside them, so that a change cut off at any moment (a power cut, a kill, a failed write) is
// undone by the next program that opens the files.
//
// How to use it:
//   1. `RollbackJournal journal = RollbackJournal::begin(path, files);` creates the journal (a file left over
//      from a change cut off is never overwritten: play it back first, see 5). `files` are the only files it
//      may name: files of its own directory.
//   2. Before a file is changed, keep what the change overwrites: `keepSize` (the size to cut the file back
//      to), `keepBytes` (the old bytes at an offset, when the caller holds them) or `keepRange` (the same, read
//      from the file), or `keepWholeFile` for a file changed too widely to keep piece by piece. A file the
//      change creates is kept with `keepAbsent` before it is created: putting the files back removes it. A file
//      the change writes anew in its place is kept whole, by renaming it aside, with `keepOriginals`.
//   3. `makeDurable()` before the first write that what was kept covers; keep more and call it again before
//      each further group of writes.
//   4. Make the changed files durable (fdatasync), then `finish()`: the journal is removed (or, kept between
//      changes, cleared), and that is the moment the change is done.
//   5. A change that fails on the way calls `putBack()`, which puts the files back at once. A program that
//      opens the files calls `putBackLeftover(path, files)` first: it puts the files back from a journal left over
//      and removes it, or finds none.
// A journal dropped without finish() or putBack() stays on disk, to be put back by the next program.
// Files are named by their plain names, so that files moved together with their journal are put back where
// they now are. Failures raise PlatformError naming the journal or the file.
//
// What a power cut may leave of the journal: the records are held in memory until the first makeDurable(), which
// writes the bytes they keep and then the header, which counts them and describes each (a summary), and makes
// both durable by one flush (a change that keeps more than a summary holds writes its records first and flushes
// them before the header, as below); each later one flushes the records kept since, then writes their count into
// the header and flushes that. A power cut keeps the records
// the last count covers, and what lies behind them (records kept for writes that never began) is not put back.
// A record that the count covers but that does not check out stops put-back before anything is written, unless
// the summary shows every file still as it was before the change: then the first flush was cut off, no write it
// covers was begun, and the journal is removed with nothing put back.
//
// A journal is input like any other file, and may have been planted: put-back names only the files of the set
// given, beneath the journal's directory, without following links or waiting on a FIFO, only regular files on
// the journal's device, with every size and offset checked against the file's kind; it refuses a journal of
// another owner or one others may write (JournalRefused says why and what to do). A journal whose change was
// already finished or put back through another of its names (a directory of hard links) is stale: it is set
// aside under a name of its own, never applied.
class RollbackJournal final : public platform::OverwriteKeeper {
 public:
  RollbackJournal() = default;
  RollbackJournal(RollbackJournal&& other) noexcept;
  RollbackJournal& operator=(RollbackJournal&& other) noexcept;
  RollbackJournal(const RollbackJournal&) = delete;
  RollbackJournal& operator=(const RollbackJournal&) = delete;
  ~RollbackJournal();

  // Creates the journal O_CREAT|O_EXCL|O_NOFOLLOW, readable and writable by its owner alone: an existing file
  // or link of that name fails (code 75).
  static RollbackJournal begin(const std::string& path, JournalledFiles files);
  // The same with the journal's file kept in `kept` between changes: taken up again when `kept` holds that
  // journal cleared, else created as above and kept. finish() then clears the journal in place of removing it.
  // `kept` must outlast the journal.
  static RollbackJournal begin(const std::string& path, JournalledFiles files, KeptJournalFile& kept);

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // The size `file` has before the change; the first size kept for a file counts. A file not of the journal's
  // set is a fault of the caller (std::logic_error); one larger than its kind allows fails with PlatformError.
  void keepSize(const std::string& file, std::uint64_t size) override;
  // The bytes at `offset` of `file` before the change. Only what lies within the size kept for the file is
  // kept (a size must have been kept for it before): what lies beyond is cut off by putting back.
  void keepBytes(const std::string& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  // Keeps the file's size and its bytes from `offset` for `length` bytes (those within the file), as they are
  // on disk now. A missing file is kept as an empty one.
  void keepRange(const std::string& file, std::uint64_t offset, std::uint64_t length);
  // Keeps the size `file` has on disk now (a missing file's as empty): what the change appends is cut off.
  void keepSizeOnDisk(const std::string& file) { keepRange(file, 0, 0); }
  // Keeps the whole file as it is on disk now, to be written back whole.
  void keepWholeFile(const std::string& file);
  // Keeps that `file` does not exist, when it does not: answers false, keeping nothing, for a file that is
  // there (of any kind) or whose size was kept already. Putting the files back removes it; finish() then
  // flushes the directory before the journal goes, so that the files the change created last with it. The
  // file the lock is taken on is never kept so (std::logic_error).
  [[nodiscard]] bool keepAbsent(const std::string& file);
  // Keeps each of `files`, which the change writes anew in its place, by its own bytes, copying nothing: the
  // journal says so and is made durable, then each file is renamed to the name its set keeps it under (keptAs),
  // and the renames are made durable. Putting the files back renames each back over whatever is then in its
  // place; finish() removes them once the journal is gone. A file that does not exist is kept as keepAbsent
  // keeps it. Whatever stands at a kept name beforehand is left over from a change already done, and is
  // removed first. Answers the path each file's old bytes now have, in the order of `files`. A file not of the
  // set, with no kept name or kept already is a fault of the caller (std::logic_error); one that is not a
  // regular file, or larger than its kind allows, fails with PlatformError.
  std::vector<std::string> keepOriginals(std::span<const std::string> files);
  // Removes the files kept by keepOriginals that a change left behind once it was done (a power cut between
  // the journal's removal and theirs), beside the journal at `path`: after a put-back, or where there is no
  // journal, nothing needs them. A name that cannot be removed is left; keepOriginals removes it or fails.
  static void removeLeftOriginals(const std::string& path, const JournalledFiles& files);

  // Makes what was kept durable; the first time, also the journal's name in its directory.
  void makeDurable();
  // Removes the journal (clears one kept between changes, with one flush and no flush of the directory): the
  // change is done. A failure before the removal raises PlatformError, and the change is still to be rolled
  // back. The removal is made durable by flushing the directory; that flush failing
  // comes after the change is done, so it is answered, not raised: the change stays done, though a power cut
  // before the system writes the directory out could still undo it. Once the removal is durable, the files
  // keepOriginals kept go (until then they stay, for such a power cut).
  [[nodiscard]] std::optional<platform::PlatformError> finish();
  // Puts every file back as the journal has it now and removes the journal. Raises PlatformError, also for
  // files put-back does not write (a file replaced by a link meanwhile).
  void putBack();

  enum class Found {
    Nothing,     // no file of the journal's name
    PutBack,  // the files were put back and the journal removed
    // (a journal cleared, or cut off before anything it covers was written, is removed and answers Nothing)
    SetAside,    // a stale journal, renamed to `setAsideAs` and not applied
  };
  struct PutBack {
    Found found = Found::Nothing;
    std::string setAsideAs;  // the plain name it was given
  };
  // Puts back the files of the journal at `path` and removes it. Played back again after being cut off half
  // way, it gives the same files. Raises JournalRefused for a journal it does not put back, PlatformError when
  // a file cannot be read or written.
  static PutBack putBackLeftover(const std::string& path, const JournalledFiles& files);

 private:
  class RecordWriter;
  // A journal of `files` at `path`, its salt drawn, not yet open.
  static RollbackJournal prepared(const std::string& path, JournalledFiles files);
  // Adds what a record written keeps to the first header's summary, while the summary has room.
  void summarise(journal::SummaryEntry entry);
  // Writes the records held so far as they describe themselves, behind a header without a summary, and every
  // later one at once.
  void writeHeldRecords();
  // The size kept for the file: the first one kept counts.
  std::uint64_t keptSize(const std::string& name, std::uint64_t size);
  // The plain name the journal gives `file`, which must lie in its directory and be of its set.
  std::string storedName(const std::string& file) const;
  void writeHeader(journal::State state);
  void removeOriginals() noexcept;
  void close();

  int fd_ = -1;
  std::string path_;
  std::filesystem::path directory_;  // the journal's, absolute
  JournalledFiles files_;
  journal::Salt salt_{};
  std::uint64_t end_ = journal::HeaderSize;  // bytes of the journal written whole, once no records are held
  std::uint32_t records_ = 0;                // records written whole
  std::uint32_t durableRecords_ = 0;         // those the header counts
  bool nameDurable_ = false;                 // the directory has been flushed since the journal was created
  bool keptAbsent_ = false;                  // some file is kept as not existing: the change creates it
  std::vector<std::string> originals_;       // the paths of the files kept by keepOriginals, to remove at the end
  bool headerWritten_ = false;               // a header counts records: later ones are made durable first
  // The records are held to be written with the first header: as they describe themselves, and the bytes they
  // keep, written behind a summary in their place while it holds them all.
  bool holding_ = true;
  std::vector<std::uint8_t> held_;
  std::vector<std::uint8_t> heldData_;
  std::vector<journal::SummaryEntry> summary_;  // what each record keeps, for the first header
  bool summaryFits_ = true;
  KeptJournalFile* keptFile_ = nullptr;  // the file kept between changes, when the journal is one
  std::set<std::tuple<std::string, std::uint64_t, std::uint64_t>> kept_;  // ranges kept: file, offset, length
  std::map<std::string, std::uint64_t> sizes_;                            // the size kept for each file
};

}  // namespace kornix::store
