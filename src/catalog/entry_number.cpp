/*
 * Converts between the floating-point numbers in the files and whole entry numbers, limiting what
 * is out of range.
 */
#include "catalog/entry_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kornix::catalog {

EntryNumber recordNumberOf(float number) {
  constexpr auto Largest = std::numeric_limits<EntryNumber>::max();
  // The negated test also catches NaN. 0.4 gives 0, while 0.5 gives 1 and 2.5 gives 3, as llround
  // rounds halves upward here.
  if (!(number >= 0.5f)) return NoEntry;
  if (number >= static_cast<float>(Largest)) return Largest;
  return static_cast<EntryNumber>(std::llround(number));
}

EntryNumber entryCountOf(double stored) {
  if (!(stored >= 0.5)) return 0;
  return static_cast<EntryNumber>(std::llround(std::min(stored, static_cast<double>(HighestEntryNumber))));
}

float storedEntryNumber(EntryNumber entry) { return static_cast<float>(entry); }

EntryNumber countWithinDataFile(EntryNumber stored, std::uint32_t datRecords) { return std::min(stored, datRecords); }

}  // namespace kornix::catalog
