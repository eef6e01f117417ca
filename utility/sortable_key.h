#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "index/index_set.h"

namespace kornix::utility {

// An index key with its entry number, kept compact for the millions of them an index built in bulk sorts: the
// first eight key bytes as one big-endian number, which decides most comparisons at once, then the rest of
// the key.
struct SortableKey {
  static constexpr std::size_t PrefixLength = sizeof(std::uint64_t);

  std::uint64_t prefix;
  std::array<char, index::IndexSet::KeyLength - PrefixLength> rest;
  std::int32_t record;

  // `key` holds the index's key length.
  static SortableKey of(std::string_view key, std::uint32_t record) {
    SortableKey entry;
    entry.prefix = 0;
    for (std::size_t i = 0; i < PrefixLength; ++i) entry.prefix = entry.prefix << 8 | static_cast<unsigned char>(key[i]);
    std::copy_n(key.begin() + PrefixLength, entry.rest.size(), entry.rest.begin());
    entry.record = static_cast<std::int32_t>(record);
    return entry;
  }

  void copyKeyTo(char* key) const {
    for (std::size_t i = 0; i < PrefixLength; ++i) key[i] = static_cast<char>(prefix >> (8 * (PrefixLength - 1 - i)));
    std::copy(rest.begin(), rest.end(), key + PrefixLength);
  }
};

// Keys compare as unsigned bytes, as the index orders them; equal keys stand in entry order.
inline bool inIndexOrder(const SortableKey& a, const SortableKey& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  const int order = std::memcmp(a.rest.data(), b.rest.data(), a.rest.size());
  return order < 0 || (order == 0 && a.record < b.record);
}

}  // namespace kornix::utility
