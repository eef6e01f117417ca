#pragma once

#include <cstdint>

namespace kornix::catalog {

// An entry number: entry n is record n of each data file; 0 is no entry. Whole numbers in memory; the control
// file and the links of the DAT records store them as single-precision numbers (the count as a double), and
// only those two places convert.
using EntryNumber = std::uint32_t;

inline constexpr EntryNumber NoEntry = 0;
// The highest entry a catalogue holds: 2^24, the last whole number single precision holds with the one before
// it. A link or a last entry above it would name a record of its neighbours.
inline constexpr EntryNumber HighestEntryNumber = 16'777'216;

// The entry a stored or typed number names: rounded to the nearest whole number; anything below 0.5 gives 0,
// which is no entry; a number beyond the largest EntryNumber gives the largest.
EntryNumber recordNumberOf(float number);

// An entry count as the control file stores it: whole entries, rounded as above; at most `HighestEntryNumber`,
// so that the entry after the count is always a number.
EntryNumber entryCountOf(double stored);

// The single-precision number that stores an entry number.
float storedEntryNumber(EntryNumber entry);

// The entry count to work with: the stored count, or the data file's records when it holds fewer. A count beyond
// the data file's end is damage (a control file from elsewhere, or a damaged one): the records behind the end
// are empty, and a new entry goes right behind the data file's last record, never farther.
EntryNumber countWithinDataFile(EntryNumber stored, std::uint32_t datRecords);

// Whether a new entry may take the number: no entry goes beyond `HighestEntryNumber`.
inline constexpr bool hasRoomFor(EntryNumber newEntry) { return newEntry <= HighestEntryNumber; }

}  // namespace kornix::catalog
