#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"

namespace kornix::utility {

// The records whose status word says empty (0) while they still hold an entry's text, as F4 pressed twice on
// the edit form leaves an entry. Not damage: the file's layout allows it, and the entry can be brought back.
class EmptiedEntries {
 public:
  // Those beyond this many are counted, not listed.
  static constexpr std::size_t Listed = 20;

  // Looks at one record the scan read from a catalogue of level `level`.
  void look(catalog::EntryNumber entry, const catalog::CatalogRecord& record, int level);
  // One line for each emptied entry, by number and title, and how to bring one back; nothing when there is none.
  std::vector<std::string> notes(const std::string& dataFile) const;

 private:
  std::vector<std::pair<catalog::EntryNumber, std::string>> listed_;  // with their titles
  std::size_t unlisted_ = 0;
};

}  // namespace kornix::utility
