#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <span>
#include <unordered_map>
#include <vector>

#include "ndx/geometry.h"
#include "ndx/index_engine.h"

namespace kornix::ndx {

// What an index file and its cache hold, cited as "page file N" where the code relies on it:
// 1. Page 0 is the header; pages 1 to the header's page count - 1 are node pages. The pages an operation
//    appends are written first, in the order of the file, then the header that counts them: the header never
//    counts a page the file lacks.
// 2. Between operations no page is dirty and no original is kept: every operation ends in commit() or
//    rollback().
// 3. Before a write-back's first write, BeforeWriteBack is told every page within the file that it overwrites,
//    as the file holds it (the original of each dirty page below the committed page count; the header when it
//    changes): with those and the file's size, a rollback journal puts the file back.
// 4. The pages changed follow the header, in the reverse order of their first change, a page that takes over
//    keys or children before the page that hands them over (writeFirst): a file cut off between two writes
//    without a journal still holds every key it held, some perhaps twice.
// 5. A page in the cache is the file's page unless it is dirty or held; a failed write-back puts back what it
//    wrote, and rollback() forgets the dirty pages (a held page goes back to what it holds). Putting back a
//    failed write-back is the engine's own promise where no journal covers it: the engine used alone (its
//    tests, bench and fuzzer, a tool of its own). A catalogue's changes hold every write-back under the
//    change's journal (6), so for them it never runs.
// 6. While write-backs are held, commit() tells BeforeWriteBack as ever but writes nothing: the pages it would
//    write wait, in the order they would have been written (a page held again once, in the place of its last
//    write), and stay in the cache (none is evicted) until writeHeld(). An operation after it sees what the
//    held write-backs hold.

using Page = std::array<std::uint8_t, PageSize>;

// The node pages of one open index file, read through a cache that keeps interior pages in preference to
// leaves: every operation walks the interior pages from the root down, while leaves are met once each, so a
// tree of millions of keys costs about one read from the file per find. A walk onwards through the leaves
// reads them a run of pages at a time once it meets them in the order of the file, as in an index built in
// bulk; every page of a run is checked as it is taken into the cache, and one refused is left out, to be
// refused again when it is asked for. Pages are changed in the cache and
// written back by commit(); rollback() forgets every change since the last commit, so a failed operation
// leaves the file as it was. A page handed out stays valid until the operation ends (commit or rollback).
class PageFile {
 public:
  using Check = std::function<bool(const Page&, std::uint32_t totalPages)>;
  using IsInterior = std::function<bool(const Page&)>;
  // Told what a write-back overwrites before its first write (WriteBackObserver, without the path); answers
  // 0 or the errno that stops it.
  using BeforeWriteBack = std::function<int(std::uint64_t sizeBefore, std::span<const OriginalPage> pages)>;

  // Takes over `fd`, whose page 0 holds `header`, and writes to it through `writer`, telling `beforeWriteBack`
  // (when given) first. `check` judges every page read from the file; a page it refuses answers 120.
  // `isInterior` tells the pages that the cache keeps in preference.
  PageFile(int fd, PageWriter writer, BeforeWriteBack beforeWriteBack, std::uint32_t totalPages,
           const Page& header, Check check, IsInterior isInterior);
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  const Page& read(std::uint32_t number);
  // The same for the next leaf of a walk onwards: one that follows closely behind the leaves read last is read
  // with the run of pages after it.
  const Page& readOnwards(std::uint32_t number);
  Page& modify(std::uint32_t number);
  // A new zeroed page at the end of the file.
  std::uint32_t append(Page*& page);

  std::uint32_t totalPages() const { return totalPages_; }
  // Pages read from the file, those of the runs read ahead included.
  std::uint64_t pageReads() const { return pageReads_; }

  // Writes the pages appended, `header` as page 0 when it changed, then the pages changed, the one changed last
  // first; `newRoot`, the page the header makes the root when the operation moved the root (0 when it did
  // not), goes before the header when it is a page changed. Raises IndexFault with the file as it was when a
  // write fails.
  void commit(const Page& header, std::uint32_t newRoot);
  // Makes the changed page the first of the changed pages to be written back: it takes over keys or children
  // from a page changed after it, and must hold them before that page lets them go.
  void writeFirst(std::uint32_t number);
  void rollback();
  // Makes what commit() wrote durable (fdatasync) when anything was written since the last sync: 0 or the
  // errno of the failure.
  int sync();
  // Hands what was written since the last sync to the disk without waiting (sync_file_range), so that the syncs
  // of several files made after it wait on the disk about once; sync() still makes it durable.
  void startSync() noexcept;
  // Ends a read-only operation: lets the cache shrink back to its size.
  void release();

  // While on, commit() keeps what it would write (page file 6) until writeHeld().
  void holdWriteBacks(bool on) { holding_ = on; }
  bool holdsWrites() const { return !held_.empty(); }
  // Writes what the write-backs held, in their order: 0 or the errno of the failure, after which what the held
  // write-backs overwrite is for whoever was told of it to put back.
  int writeHeld();

 private:
  struct Slot {
    std::uint32_t number = 0;
    bool dirty = false;
    bool interior = false;
    Page bytes{};
  };
  using Slots = std::list<Slot>;  // most recently used first

  Slots& listOf(const Slot& slot) { return slot.interior ? interiors_ : leaves_; }
  Slot& fetch(std::uint32_t number, bool onwards);
  // Reads `count` pages from page `number` on into the cache, page `number` at least.
  Slot& readFromFile(std::uint32_t number, std::uint32_t count);
  void cache(std::uint32_t number, const std::uint8_t* bytes);
  void classify(Slots::iterator slot);
  void evictLast(Slots& slots);
  void trim();
  // The page's bytes written in full, or the errno of the failure.
  int putPage(std::uint32_t number, const Page& bytes);
  void writePage(std::uint32_t number, const Page& bytes);
  // The write-back of commit(): the first `beforeHeader` pages changed, `header` when it changed, the rest.
  void writeBack(std::size_t beforeHeader, const Page* header, std::uint64_t sizeBefore);
  void holdWrites(std::size_t beforeHeader, const Page* header);
  void undoWrites(std::size_t pagesAttempted, bool headerAttempted, std::uint64_t sizeBefore);
  // Tells beforeWriteBack_ what the write-back overwrites; raises the errno it answers.
  void tellBeforeWriteBack(bool headerChanged, std::uint64_t sizeBefore);
  std::uint64_t fileSize();

  struct Original {
    std::uint32_t number;
    Page bytes;
  };

  int fd_;
  PageWriter writer_;
  BeforeWriteBack beforeWriteBack_;
  bool unsynced_ = false;  // written since the last sync
  std::uint32_t totalPages_;
  std::uint32_t committedTotalPages_;
  Check check_;
  IsInterior isInterior_;
  Slots leaves_;
  Slots interiors_;
  std::vector<Slot*> dirty_;
  std::vector<Original> originals_;  // what the changed pages that were in the file held before the operation
  std::unordered_map<std::uint32_t, Slots::iterator> byNumber_;
  Slot* lastFetched_ = nullptr;  // a step asks for its leaf several times
  Page writtenHeader_{};
  std::uint64_t pageReads_ = 0;
  std::uint32_t leavesEnd_ = 0;  // the page after the leaves a walk onwards read last
  std::vector<std::uint8_t> run_;
  bool holding_ = false;
  std::vector<Original> held_;  // the writes waiting, in their order
};

}  // namespace kornix::ndx
