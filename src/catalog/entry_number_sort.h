#pragma once

#include <cstdint>
#include <vector>

namespace kornix::catalog {

// An entry number in the upper half of a value with its place among others in the lower half.
inline std::uint64_t numberedPlace(std::uint32_t entry, std::uint32_t place) { return std::uint64_t{entry} << 32 | place; }
inline std::uint32_t entryOf(std::uint64_t numbered) { return static_cast<std::uint32_t>(numbered >> 32); }
inline std::uint32_t placeOf(std::uint64_t numbered) { return static_cast<std::uint32_t>(numbered); }

// Sorts numbered places by their entry numbers, equal numbers in the order given: a radix sort over the digits the
// largest number has, as a listing's read ahead sorts hundreds of thousands of them at a time.
void sortByEntryNumber(std::vector<std::uint64_t>& numbered);

}  // namespace kornix::catalog
