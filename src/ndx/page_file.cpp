#include "ndx/page_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ndx/index_engine.h"
#include "ndx/index_fault.h"

namespace kornix::ndx {
namespace {

// Enough for the path from the root to a leaf of any index this engine meets, with room to spare.
constexpr std::size_t CachedPages = 48;

}  // namespace

PageFile::PageFile(int fd, std::uint32_t totalPages, Check check)
    : fd_(fd), totalPages_(totalPages), committedTotalPages_(totalPages), check_(std::move(check)) {}

PageFile::~PageFile() { ::close(fd_); }

PageFile::Slot& PageFile::fetch(std::uint32_t number) {
  if (number == 0 || number >= totalPages_) throw IndexFault{status::NotAnIndex};
  auto found = slots_.find(number);
  if (found == slots_.end()) {
    auto slot = std::make_unique<Slot>();
    const off_t offset = static_cast<off_t>(number) * PageSize;
    const ssize_t got = ::pread(fd_, slot->bytes.data(), PageSize, offset);
    if (got < 0) throwErrno(errno);
    ++pageReads_;
    if (got != PageSize || !check_(slot->bytes, totalPages_)) throw IndexFault{status::NotAnIndex};
    found = slots_.emplace(number, std::move(slot)).first;
  }
  found->second->lastUse = ++clock_;
  return *found->second;
}

const Page& PageFile::read(std::uint32_t number) { return fetch(number).bytes; }

Page& PageFile::modify(std::uint32_t number) {
  Slot& slot = fetch(number);
  slot.dirty = true;
  return slot.bytes;
}

std::uint32_t PageFile::append(Page*& page) {
  const std::uint32_t number = totalPages_++;
  auto slot = std::make_unique<Slot>();
  slot->bytes.fill(0);
  slot->dirty = true;
  slot->lastUse = ++clock_;
  page = &slot->bytes;
  slots_[number] = std::move(slot);
  return number;
}

void PageFile::writePage(std::uint32_t number, const Page& bytes) {
  const off_t offset = static_cast<off_t>(number) * PageSize;
  const ssize_t put = ::pwrite(fd_, bytes.data(), PageSize, offset);
  if (put < 0) throwErrno(errno);
  if (put != PageSize) throwErrno(ENOSPC);
}

void PageFile::commit(const Page& header) {
  std::vector<std::uint32_t> dirty;
  for (const auto& [number, slot] : slots_) {
    if (slot->dirty) dirty.push_back(number);
  }
  std::sort(dirty.begin(), dirty.end());
  for (const std::uint32_t number : dirty) {
    Slot& slot = *slots_[number];
    writePage(number, slot.bytes);
    slot.dirty = false;
  }
  writePage(0, header);
  committedTotalPages_ = totalPages_;
  trim();
}

void PageFile::rollback() {
  std::erase_if(slots_, [](const auto& entry) { return entry.second->dirty; });
  totalPages_ = committedTotalPages_;
  trim();
}

void PageFile::trim() {
  while (slots_.size() > CachedPages) {
    auto oldest = std::min_element(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) {
      return a.second->lastUse < b.second->lastUse;
    });
    slots_.erase(oldest);
  }
}

}  // namespace kornix::ndx
