#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "index/index_set.h"

namespace kornix::index {

// The keys of one entry for members 1, 2 and 3: its TITLE, STAR(s) and DIRECTOR.
using EntryKeys = std::array<std::string, IndexSet::Members>;

struct Removal {
  int status = 0;            // 0, or the status of the member that failed (the members after it are not processed)
  bool keyNotFound = false;  // some member held no such key (status 122), which is no failure
};

// `RemoveOldKeys`: removes the entry's keys with record number `record` from members 1, 2 and 3 in turn. A
// member that does not hold its key is passed over, so the keys of the other members still go. Every status goes
// into `IndexStatus`. Draws nothing.
Removal removeOldKeys(IndexSet& indexes, const EntryKeys& keys, std::int32_t record);

// `AddEntryKeys`: adds the entry's keys with record number `record` to members 1, 2 and 3 in turn, passing over
// a key of blanks only. Returns 0, or the status of the first member that failed (the members after it are not
// processed). Every status goes into `IndexStatus`. Draws nothing.
int addEntryKeys(IndexSet& indexes, const EntryKeys& keys, std::int32_t record);

}  // namespace kornix::index
