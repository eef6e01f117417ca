#pragma once

#include <bit>
#include <cstring>
#include <cstdint>
#include <string_view>

#include "index/index_set.h"

namespace kornix::store {

// Eight bytes of a key read as a big-endian number, or such a number as its eight bytes (the same swap).
inline std::uint64_t swappedToBigEndian(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

// An index key with its entry number, kept compact for the millions of them an index built in bulk sorts: the
// key as big-endian numbers of eight bytes, so that keys compare as unsigned bytes (as the index orders them)
// by comparing numbers, without a call per comparison. Packed to four bytes, so that no padding follows the entry
// number (44 bytes a key, not 48).
struct [[gnu::packed, gnu::aligned(4)]] SortableKey {
  static constexpr std::size_t WordLength = sizeof(std::uint64_t);
  static constexpr std::size_t Words = index::IndexSet::KeyLength / WordLength;
  static_assert(Words * WordLength == index::IndexSet::KeyLength);

  std::uint64_t words[Words];  // a plain array, which a packed struct may hold unaligned (a std::array may not)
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

static_assert(sizeof(SortableKey) == index::IndexSet::KeyLength + sizeof(std::int32_t));

}  // namespace kornix::store
