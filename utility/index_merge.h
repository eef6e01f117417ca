#pragma once

#include <array>
#include <string>
#include <vector>

#include "index/index_set.h"
#include "utility/sortable_key.h"

namespace kornix::utility {

// One index member's file and the keys to add to it.
struct IndexAddition {
  std::string fileName;  // as the user knows it, e.g. VIDEOS01.NDX
  std::string path;
  std::vector<SortableKey> keys;  // in any order
};

// Adds many keys to the three indexes at once: each index is written anew in bulk under a temporary name, its
// keys as they stand with the new ones merged in (each behind the keys equal to it), the three side by side;
// only when all three are complete and durable are they renamed into place, and the directory made durable.
// The index files must be sound trees of 40-character keys. Raises UtilityError naming the index file.
void addKeysInBulk(std::array<IndexAddition, index::IndexSet::Members>& additions);

}  // namespace kornix::utility
