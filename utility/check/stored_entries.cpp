/*
 * Gives each added entry the next place and finds it again by binary search over runs of
 * consecutive entries, so entries must come in ascending order.
 */
#include "utility/check/stored_entries.h"

#include <algorithm>

namespace kornix::utility {

std::size_t StoredEntries::add(catalog::EntryNumber entry) {
  if (stretches_.empty() || entry != last_ + 1) stretches_.push_back({entry, size_});
  last_ = entry;
  return size_++;
}

std::optional<std::size_t> StoredEntries::placeOf(catalog::EntryNumber entry) const {
  const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), entry,
                                      [](catalog::EntryNumber e, const Stretch& stretch) { return e < stretch.first; });
  if (after == stretches_.begin()) return std::nullopt;
  const Stretch& stretch = *std::prev(after);
  const std::size_t end = after == stretches_.end() ? size_ : after->place;
  // After 5, 6 and 9 the stretches are {5, 0} and {9, 2}; asking for 7 computes place 2, the end
  // of its stretch, so it lies in a hole.
  const std::size_t place = stretch.place + (entry - stretch.first);
  if (place >= end) return std::nullopt;
  return place;
}

}  // namespace kornix::utility
