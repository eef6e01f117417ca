#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string_view>

#include "index/index_set.h"

namespace kornix::utility {

// Eight bytes of a key read as a big-endian number, or such a number as its eight bytes (the same swap).
inline std::uint64_t swappedToBigEndian(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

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
      std::uint64_t word;
      std::memcpy(&word, key.data() + w * WordLength, WordLength);
      entry.words[w] = swappedToBigEndian(word);
    }
    entry.record = static_cast<std::int32_t>(record);
    return entry;
  }

  void copyKeyTo(char* key) const {
    for (std::size_t w = 0; w < Words; ++w) {
      const std::uint64_t word = swappedToBigEndian(words[w]);
      std::memcpy(key + w * WordLength, &word, WordLength);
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
