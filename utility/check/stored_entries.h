#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalog/entry_number.h"

namespace kornix::utility {

// The places of the entries a scan of the data file read, in the order read: one place each, so that a table of
// what the scan found about each entry takes room for the records the file holds, not for the holes of a sparse
// file. Kept as stretches of consecutive entries, which a data file is made of.
class StoredEntries {
 public:
  // Adds the next entry read, above every entry added before it; answers its place.
  std::size_t add(catalog::EntryNumber entry);
  // The place of an entry added, or nothing for one the scan did not read (in a hole).
  std::optional<std::size_t> placeOf(catalog::EntryNumber entry) const;
  std::size_t size() const { return size_; }

  // Calls `visit(entry, place)` for every entry added, in order.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (std::size_t s = 0; s < stretches_.size(); ++s) {
      const std::size_t end = s + 1 < stretches_.size() ? stretches_[s + 1].place : size_;
      for (std::size_t place = stretches_[s].place; place < end; ++place) {
        visit(static_cast<catalog::EntryNumber>(stretches_[s].first + (place - stretches_[s].place)), place);
      }
    }
  }

 private:
  struct Stretch {
    catalog::EntryNumber first;
    std::size_t place;  // of its first entry
  };
  std::vector<Stretch> stretches_;
  std::size_t size_ = 0;
  catalog::EntryNumber last_ = catalog::NoEntry;
};

}  // namespace kornix::utility
