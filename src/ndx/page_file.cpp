#include "ndx/page_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ndx/index_engine.h"
#include "ndx/index_fault.h"

namespace kornix::ndx {
namespace {

// 1 MiB: the upper levels of a tree of millions of keys, so that a find reads little more than the leaf.
constexpr std::size_t CachedPages = 2048;

}  // namespace

PageFile::PageFile(int fd, std::uint32_t totalPages, const Page& header, Check check)
    : fd_(fd),
      totalPages_(totalPages),
      committedTotalPages_(totalPages),
      check_(std::move(check)),
      writtenHeader_(header) {}

PageFile::~PageFile() { ::close(fd_); }

PageFile::Slot& PageFile::fetch(std::uint32_t number) {
  if (number == 0 || number >= totalPages_) throw IndexFault{status::NotAnIndex};
  if (const auto found = byNumber_.find(number); found != byNumber_.end()) {
    slots_.splice(slots_.begin(), slots_, found->second);
    return slots_.front();
  }
  Slot slot{number, false, {}};
  const ssize_t got = ::pread(fd_, slot.bytes.data(), PageSize, static_cast<off_t>(number) * PageSize);
  if (got < 0) throwErrno(errno);
  ++pageReads_;
  if (got != PageSize || !check_(slot.bytes, totalPages_)) throw IndexFault{status::NotAnIndex};
  slots_.push_front(slot);
  byNumber_[number] = slots_.begin();
  return slots_.front();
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
  slots_.push_front(Slot{number, true, {}});
  byNumber_[number] = slots_.begin();
  dirty_.push_back(&slots_.front());
  page = &slots_.front().bytes;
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
    slots_.erase(at->second);
    byNumber_.erase(at);
  }
  dirty_.clear();
  totalPages_ = committedTotalPages_;
  trim();
}

void PageFile::trim() {
  while (slots_.size() > CachedPages) {
    byNumber_.erase(slots_.back().number);
    slots_.pop_back();
  }
}

}  // namespace kornix::ndx
