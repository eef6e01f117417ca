#include "ndx/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "invariant.h"
#include "ndx/index_engine.h"
#include "ndx/index_fault.h"

namespace kornix::ndx {
namespace {

// 8 MiB of interior pages holds every interior page of a tree of a million keys; leaves need only a few.
constexpr std::size_t CachedInteriorPages = 16384;
constexpr std::size_t CachedLeafPages = 512;
// A walk onwards reads its leaves 64 KiB at a time. An index built in bulk has its leaves in key order with an
// interior page behind each run of them that fills one, so a leaf that follows those read last lies a few
// pages behind them at most.
constexpr std::uint32_t RunPages = 128;
constexpr std::uint32_t RunGap = 16;

}  // namespace

PageFile::PageFile(int fd, PageWriter writer, BeforeWriteBack beforeWriteBack, std::uint32_t totalPages,
                   const Page& header, Check check, IsInterior isInterior)
    : fd_(fd),
      writer_(std::move(writer)),
      beforeWriteBack_(std::move(beforeWriteBack)),
      totalPages_(totalPages),
      committedTotalPages_(totalPages),
      check_(std::move(check)),
      isInterior_(std::move(isInterior)),
      writtenHeader_(header) {}

PageFile::~PageFile() { ::close(fd_); }

PageFile::Slot& PageFile::fetch(std::uint32_t number, bool onwards) {
  if (number == 0 || number >= totalPages_) throw IndexFault{status::NotAnIndex};
  if (lastFetched_ && lastFetched_->number == number) return *lastFetched_;
  if (const auto found = byNumber_.find(number); found != byNumber_.end()) {
    Slots& slots = listOf(*found->second);
    slots.splice(slots.begin(), slots, found->second);
    lastFetched_ = &*found->second;
    return *lastFetched_;
  }
  // A leaf that follows the leaves read last in the file starts a run; any other page is read alone.
  const bool inOrder = onwards && number >= leavesEnd_ && number - leavesEnd_ < RunGap;
  const std::uint32_t count = inOrder ? std::min(RunPages, totalPages_ - number) : 1;
  lastFetched_ = &readFromFile(number, count);
  if (onwards) leavesEnd_ = number + count;
  return *lastFetched_;
}

PageFile::Slot& PageFile::readFromFile(std::uint32_t number, std::uint32_t count) {
  run_.resize(std::size_t{count} * PageSize);
  const ssize_t got = ::pread(fd_, run_.data(), run_.size(), static_cast<off_t>(number) * PageSize);
  if (got < 0) throwErrno(errno);
  const std::uint32_t pages = static_cast<std::uint32_t>(got / PageSize);
  pageReads_ += pages;
  for (std::uint32_t page = number; page < number + pages; ++page) {
    if (!byNumber_.contains(page)) cache(page, run_.data() + std::size_t{page - number} * PageSize);
  }
  const auto found = byNumber_.find(number);
  if (found == byNumber_.end()) throw IndexFault{status::NotAnIndex};
  return *found->second;
}

// A page the check refuses stays out of the cache.
void PageFile::cache(std::uint32_t number, const std::uint8_t* bytes) {
  leaves_.emplace_front();
  Slot& slot = leaves_.front();
  slot.number = number;
  std::copy(bytes, bytes + PageSize, slot.bytes.begin());
  if (!check_(slot.bytes, totalPages_)) {
    leaves_.pop_front();
    return;
  }
  byNumber_[number] = leaves_.begin();
  classify(leaves_.begin());
}

void PageFile::classify(Slots::iterator slot) {
  const bool interior = isInterior_(slot->bytes);
  if (interior == slot->interior) return;
  Slots& from = listOf(*slot);
  slot->interior = interior;
  Slots& to = listOf(*slot);
  to.splice(to.begin(), from, slot);
}

const Page& PageFile::read(std::uint32_t number) { return fetch(number, false).bytes; }

const Page& PageFile::readOnwards(std::uint32_t number) { return fetch(number, true).bytes; }

Page& PageFile::modify(std::uint32_t number) {
  Slot& slot = fetch(number, false);
  if (!slot.dirty) {
    originals_.push_back({number, slot.bytes});
    dirty_.push_back(&slot);
    slot.dirty = true;
  }
  return slot.bytes;
}

std::uint32_t PageFile::append(Page*& page) {
  const std::uint32_t number = totalPages_++;
  leaves_.emplace_front();
  Slot& slot = leaves_.front();
  slot.number = number;
  slot.dirty = true;
  byNumber_[number] = leaves_.begin();
  dirty_.push_back(&slot);
  page = &slot.bytes;
  return number;
}

int PageFile::putPage(std::uint32_t number, const Page& bytes) {
  const off_t offset = static_cast<off_t>(number) * PageSize;
  std::size_t done = 0;
  while (done < PageSize) {
    const ssize_t put = writer_(fd_, bytes.data() + done, PageSize - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);  // a short write goes on with the rest, which then tells the error
  }
  return 0;
}

void PageFile::writePage(std::uint32_t number, const Page& bytes) {
  unsynced_ = true;
  if (const int error = putPage(number, bytes)) throwErrno(error);
}

int PageFile::sync() {
  if (!unsynced_) return 0;
  if (::fdatasync(fd_) != 0) return errno;
  unsynced_ = false;
  return 0;
}

void PageFile::startSync() noexcept {
  if (unsynced_) static_cast<void>(::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE));
}

void PageFile::tellBeforeWriteBack(bool headerChanged, std::uint64_t sizeBefore) {
  KORNIX_ASSERT(static_cast<std::size_t>(std::count_if(dirty_.begin(), dirty_.end(), [this](const Slot* slot) {
                  return slot->number < committedTotalPages_;
                })) == originals_.size(),
                "page file 3: every page overwritten has its original");
  std::vector<OriginalPage> pages;
  pages.reserve(originals_.size() + 1);
  if (headerChanged) pages.push_back({0, writtenHeader_});
  for (const Original& original : originals_) pages.push_back({original.number, original.bytes});
  if (const int error = beforeWriteBack_(sizeBefore, pages)) throwErrno(error);
}

std::uint64_t PageFile::fileSize() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) throwErrno(errno);
  return static_cast<std::uint64_t>(info.st_size);
}

void PageFile::commit(const Page& header, std::uint32_t newRoot) {
  // A program may be stopped between any two writes (a power cut, a kill). So the pages appended go first, then
  // the header that counts them (page file 1); then the pages changed (page file 4): an operation changes a page
  // before the one above it (a split climbs from the leaf). A new root that was a page of the tree before (the
  // root folds into its only child) is written before the header names it. Whoever is told before the first
  // write (page file 3) can put all of it back.
  const auto changed = std::stable_partition(dirty_.begin(), dirty_.end(),
                                             [this](const Slot* slot) { return slot->number >= committedTotalPages_; });
  std::sort(dirty_.begin(), changed, [](const Slot* a, const Slot* b) { return a->number < b->number; });
  KORNIX_ASSERT(changed - dirty_.begin() == static_cast<std::ptrdiff_t>(totalPages_ - committedTotalPages_) &&
                    (changed == dirty_.begin() || dirty_.front()->number == committedTotalPages_),
                "page file 1: the pages appended are written first, each of them");
  std::reverse(changed, dirty_.end());
  const auto rootChanged =
      std::find_if(changed, dirty_.end(), [newRoot](const Slot* slot) { return slot->number == newRoot; });
  const auto beforeHeader =
      static_cast<std::size_t>((rootChanged == dirty_.end() ? changed : rootChanged + 1) - dirty_.begin());
  const bool extends = totalPages_ > committedTotalPages_;
  const std::uint64_t sizeBefore = extends || beforeWriteBack_ ? fileSize() : 0;
  const bool headerChanged = header != writtenHeader_;
  if (beforeWriteBack_ && (headerChanged || !dirty_.empty())) tellBeforeWriteBack(headerChanged, sizeBefore);
  if (holding_) {
    holdWrites(beforeHeader, headerChanged ? &header : nullptr);
  } else {
    writeBack(beforeHeader, headerChanged ? &header : nullptr, sizeBefore);
  }
  for (Slot* slot : dirty_) {
    slot->dirty = false;
    classify(byNumber_.at(slot->number));  // a page appended empty may have become interior
  }
  dirty_.clear();
  originals_.clear();
  writtenHeader_ = header;
  committedTotalPages_ = totalPages_;
  trim();
}

// A page held again replaces its earlier held write: the file takes each page once, in the place of its last
// write, which is where the latest commit needs it.
void PageFile::holdWrites(std::size_t beforeHeader, const Page* header) {
  const auto hold = [this](std::uint32_t number, const Page& bytes) {
    std::erase_if(held_, [number](const Original& write) { return write.number == number; });
    held_.push_back({number, bytes});
  };
  for (std::size_t i = 0; i < dirty_.size(); ++i) {
    if (i == beforeHeader && header) hold(0, *header);
    hold(dirty_[i]->number, dirty_[i]->bytes);
  }
  if (beforeHeader == dirty_.size() && header) hold(0, *header);
}

void PageFile::writeBack(std::size_t beforeHeader, const Page* header, std::uint64_t sizeBefore) {
  std::size_t begun = 0;  // pages whose write was begun
  bool headerAttempted = false;
  const auto writePages = [&](std::size_t end) {
    while (begun < end) {
      ++begun;
      writePage(dirty_[begun - 1]->number, dirty_[begun - 1]->bytes);
    }
  };
  try {
    writePages(beforeHeader);
    headerAttempted = header != nullptr;
    if (header) writePage(0, *header);
    writePages(dirty_.size());
  } catch (const IndexFault&) {
    undoWrites(begun, headerAttempted, sizeBefore);
    throw;
  }
}

int PageFile::writeHeld() {
  const std::vector<Original> writes = std::exchange(held_, {});
  for (const Original& write : writes) {
    unsynced_ = true;
    if (const int error = putPage(write.number, write.bytes)) return error;
  }
  trim();
  return 0;
}

void PageFile::writeFirst(std::uint32_t number) {
  const auto slot = std::find_if(dirty_.begin(), dirty_.end(), [number](const Slot* s) { return s->number == number; });
  if (slot != dirty_.end()) std::rotate(slot, slot + 1, dirty_.end());
}

// Puts back what the first `pagesAttempted` pages of the write-back (and the header) held, then cuts off what
// was appended. Nothing more can be done when these writes fail too, so their failures are not looked at.
void PageFile::undoWrites(std::size_t pagesAttempted, bool headerAttempted, std::uint64_t sizeBefore) {
  for (std::size_t i = 0; i < pagesAttempted; ++i) {
    const std::uint32_t number = dirty_[i]->number;
    const auto original = std::find_if(originals_.begin(), originals_.end(),
                                       [number](const Original& page) { return page.number == number; });
    if (original != originals_.end()) (void)putPage(number, original->bytes);
  }
  if (headerAttempted) (void)putPage(0, writtenHeader_);
  if (totalPages_ > committedTotalPages_) {
    const int cut = ::ftruncate(fd_, static_cast<off_t>(sizeBefore));
    static_cast<void>(cut);
  }
}

void PageFile::rollback() {
  lastFetched_ = nullptr;
  for (Slot* slot : dirty_) {
    const auto original = std::find_if(originals_.begin(), originals_.end(),
                                       [slot](const Original& page) { return page.number == slot->number; });
    if (holding_ && original != originals_.end()) {
      slot->bytes = original->bytes;  // what the held write-backs give the page, not yet in the file
      slot->dirty = false;
      continue;
    }
    const auto at = byNumber_.find(slot->number);
    listOf(*slot).erase(at->second);
    byNumber_.erase(at);
  }
  dirty_.clear();
  originals_.clear();
  totalPages_ = committedTotalPages_;
  trim();
}

void PageFile::release() {
  KORNIX_ASSERT(dirty_.empty() && originals_.empty(), "page file 2: a read-only operation changes no page");
  trim();
}

void PageFile::evictLast(Slots& slots) {
  lastFetched_ = nullptr;
  byNumber_.erase(slots.back().number);
  slots.pop_back();
}

void PageFile::trim() {
  if (!held_.empty()) return;  // a held page is nowhere else
  while (leaves_.size() > CachedLeafPages) evictLast(leaves_);
  while (interiors_.size() > CachedInteriorPages) evictLast(interiors_);
}

}  // namespace kornix::ndx
