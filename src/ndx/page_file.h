#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "ndx/geometry.h"

namespace kornix::ndx {

using Page = std::array<std::uint8_t, PageSize>;

// The node pages of one open index file, read through a small cache. Pages are changed in the cache and
// written back by commit(); rollback() forgets every change since the last commit, so a failed operation
// leaves the file as it was. A page handed out stays valid until the operation ends (commit or rollback).
class PageFile {
 public:
  using Check = std::function<bool(const Page&, std::uint32_t totalPages)>;

  // Takes over `fd`, whose page 0 holds `header`. `check` judges every page read from the file; a page it
  // refuses answers 120.
  PageFile(int fd, std::uint32_t totalPages, const Page& header, Check check);
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  const Page& read(std::uint32_t number);
  Page& modify(std::uint32_t number);
  // A new zeroed page at the end of the file.
  std::uint32_t append(Page*& page);

  std::uint32_t totalPages() const { return totalPages_; }
  std::uint64_t pageReads() const { return pageReads_; }

  // Writes the changed pages, then `header` as page 0 when it changed.
  void commit(const Page& header);
  void rollback();
  // Ends a read-only operation: lets the cache shrink back to its size.
  void release() { trim(); }

 private:
  struct Slot {
    std::uint32_t number = 0;
    bool dirty = false;
    Page bytes;
  };
  using Slots = std::list<Slot>;  // most recently used first

  Slot& fetch(std::uint32_t number);
  void trim();
  void writePage(std::uint32_t number, const Page& bytes);

  int fd_;
  std::uint32_t totalPages_;
  std::uint32_t committedTotalPages_;
  Check check_;
  Slots slots_;
  std::vector<Slot*> dirty_;
  std::unordered_map<std::uint32_t, Slots::iterator> byNumber_;
  Page writtenHeader_{};
  std::uint64_t pageReads_ = 0;
};

}  // namespace kornix::ndx
