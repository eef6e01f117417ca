#include "ndx/page_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ndx/index_engine.h"
#include "ndx/index_fault.h"

namespace kornix::ndx {
namespace {

// 8 MiB of interior pages holds every interior page of a tree of a million keys; leaves need only a few.
constexpr std::size_t CachedInteriorPages = 16384;
constexpr std::size_t CachedLeafPages = 512;

}  // namespace

PageFile::PageFile(int fd, std::uint32_t totalPages, const Page& header, Check check, IsInterior isInterior)
    : fd_(fd),
      totalPages_(totalPages),
      committedTotalPages_(totalPages),
      check_(std::move(check)),
      isInterior_(std::move(isInterior)),
      writtenHeader_(header) {}

PageFile::~PageFile() { ::close(fd_); }

PageFile::Slot& PageFile::fetch(std::uint32_t number) {
  if (number == 0 || number >= totalPages_) throw IndexFault{status::NotAnIndex};
  if (const auto found = byNumber_.find(number); found != byNumber_.end()) {
    Slots& slots = listOf(*found->second);
    slots.splice(slots.begin(), slots, found->second);
    return *found->second;
  }
  leaves_.emplace_front();
  Slot& slot = leaves_.front();
  slot.number = number;
  const ssize_t got = ::pread(fd_, slot.bytes.data(), PageSize, static_cast<off_t>(number) * PageSize);
  if (got != PageSize || !check_(slot.bytes, totalPages_)) {
    const int error = errno;
    leaves_.pop_front();
    if (got < 0) throwErrno(error);
    throw IndexFault{status::NotAnIndex};
  }
  ++pageReads_;
  byNumber_[number] = leaves_.begin();
  classify(leaves_.begin());
  return slot;
}

void PageFile::classify(Slots::iterator slot) {
  const bool interior = isInterior_(slot->bytes);
  if (interior == slot->interior) return;
  Slots& from = listOf(*slot);
  slot->interior = interior;
  Slots& to = listOf(*slot);
  to.splice(to.begin(), from, slot);
}

const Page& PageFile::read(std::uint32_t number) { return fetch(number).bytes; }

Page& PageFile::modify(std::uint32_t number) {
  Slot& slot = fetch(number);
  if (!slot.dirty) dirty_.push_back(&slot);
  slot.dirty = true;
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

void PageFile::writePage(std::uint32_t number, const Page& bytes) {
  const ssize_t put = ::pwrite(fd_, bytes.data(), PageSize, static_cast<off_t>(number) * PageSize);
  if (put < 0) throwErrno(errno);
  if (put != PageSize) throwErrno(ENOSPC);
}

void PageFile::commit(const Page& header) {
  std::sort(dirty_.begin(), dirty_.end(), [](const Slot* a, const Slot* b) { return a->number < b->number; });
  for (Slot* slot : dirty_) {
    writePage(slot->number, slot->bytes);
    slot->dirty = false;
    classify(byNumber_.at(slot->number));  // a page appended empty may have become interior
  }
  dirty_.clear();
  if (header != writtenHeader_) {
    writePage(0, header);
    writtenHeader_ = header;
  }
  committedTotalPages_ = totalPages_;
  trim();
}

void PageFile::rollback() {
  for (Slot* slot : dirty_) {
    const auto at = byNumber_.find(slot->number);
    listOf(*slot).erase(at->second);
    byNumber_.erase(at);
  }
  dirty_.clear();
  totalPages_ = committedTotalPages_;
  trim();
}

void PageFile::evictLast(Slots& slots) {
  byNumber_.erase(slots.back().number);
  slots.pop_back();
}

void PageFile::trim() {
  while (leaves_.size() > CachedLeafPages) evictLast(leaves_);
  while (interiors_.size() > CachedInteriorPages) evictLast(interiors_);
}

}  // namespace kornix::ndx
