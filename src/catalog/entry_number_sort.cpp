#include "catalog/entry_number_sort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace kornix::catalog {

void sortByEntryNumber(std::vector<std::uint64_t>& numbered) {
  // Places given in the order of their numbers already, as a listing's pass over the data files gives them.
  if (std::is_sorted(numbered.begin(), numbered.end())) return;
  constexpr int DigitBits = 11;
  constexpr std::size_t Digits = std::size_t{1} << DigitBits;
  std::uint64_t largest = 0;
  for (const std::uint64_t value : numbered) largest = std::max(largest, value);
  std::vector<std::uint64_t> sorted(numbered.size());
  for (int shift = 32; shift < 64 && largest >> shift != 0; shift += DigitBits) {
    std::array<std::size_t, Digits> starts{};
    for (const std::uint64_t value : numbered) ++starts[value >> shift & (Digits - 1)];
    std::size_t start = 0;
    for (std::size_t& count : starts) start += std::exchange(count, start);
    for (const std::uint64_t value : numbered) sorted[starts[value >> shift & (Digits - 1)]++] = value;
    numbered.swap(sorted);
  }
}

}  // namespace kornix::catalog
