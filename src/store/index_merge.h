#pragma once

#include <array>
#include <string>
#include <vector>

#include "index/index_set.h"
#include "store/sortable_key.h"

namespace kornix::store {

// One index member's file and the keys to add to it.
struct IndexAddition {
  std::string fileName;  // as the user knows it, e.g. VIDEOS01.NDX
  std::string path;      // where the index is written, where nothing stands
  std::string original;  // the index as it stands, kept aside by the change
  std::vector<SortableKey> keys;  // in any order
};

// Adds many keys to the three indexes at once: each index is written anew in bulk in its place, its keys as
// they stand (read from the original) with the new ones merged in (each behind the keys equal to it), the
// three side by side, each made durable; the change that kept the originals makes the directory durable. The
// originals must be sound trees of 40-character keys. Raises platform::ExplainedFailure naming the index file; an index not
// written whole is removed again.
void addKeysInBulk(std::array<IndexAddition, index::IndexSet::Members>& additions);

}  // namespace kornix::store
