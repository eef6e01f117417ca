#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "index/index_set.h"

namespace kornix::utility {

// An index key with its entry number, kept compact for the millions of them an index built in bulk sorts: the
// key as big-endian numbers of eight bytes, so that keys compare as unsigned bytes (as the index orders them)
// by comparing numbers, without a call per comparison.
struct SortableKey {
  static constexpr std::size_t WordLength = sizeof(std::uint64_t);
  static constexpr std::size_t Words = index::IndexSet::KeyLength / WordLength;
  static_assert(Words * WordLength == index::IndexSet::KeyLength);

  std::array<std::uint64_t, Words> words;
  std::int32_t record;

  // `key` holds the index's key length.
  static SortableKey of(std::string_view key, std::uint32_t record) {
    SortableKey entry;
    for (std::size_t w = 0; w < Words; ++w) {
      std::uint64_t word = 0;
      for (std::size_t i = 0; i < WordLength; ++i) word = word << 8 | static_cast<unsigned char>(key[w * WordLength + i]);
      entry.words[w] = word;
    }
    entry.record = static_cast<std::int32_t>(record);
    return entry;
  }

  void copyKeyTo(char* key) const {
    for (std::size_t w = 0; w < Words; ++w) {
      for (std::size_t i = 0; i < WordLength; ++i) {
        key[w * WordLength + i] = static_cast<char>(words[w] >> (8 * (WordLength - 1 - i)));
      }
    }
  }
};

// Keys in the index's order; equal keys stand in entry order. A function object, so that a sort inlines it.
struct InIndexOrder {
  bool operator()(const SortableKey& a, const SortableKey& b) const {
    for (std::size_t w = 0; w < SortableKey::Words; ++w) {
      if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
    }
    return a.record < b.record;
  }
};
inline constexpr InIndexOrder inIndexOrder{};

}  // namespace kornix::utility
