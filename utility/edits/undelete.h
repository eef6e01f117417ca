#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog_record.h"
#include "platform/drive_map.h"

namespace kornix::utility {

// Whether an entry's records hold anything in a field of the level: text other than blanks and zero bytes.
bool holdsData(const catalog::CatalogRecord& record, int level);

struct Undeleted {
  std::uint32_t entry = 0;
  std::string title;  // code page 437, trailing blanks dropped
  bool keysAdded = false;  // the indexes are on: its keys are in them again
};

// Makes entry `entry` of the catalogue the settings name an entry in use again: one emptied by a second F4 on
// the catalogue's edit screen (status 0) that still holds data. Its records are written back as they are with
// status 2; while the indexes are on, its TITLE, STAR(s) and DIRECTOR keys go into them (once each: the keys a
// deleted entry kept there are taken out first). All of it through the catalogue's journal: done whole or not at
// all. Refused with UtilityError, nothing changed: no such entry in the data file, an entry in use or marked
// deleted, an empty record, indexes switched on that cannot be used. Call it with the catalogue held.
Undeleted undeleteEntry(const platform::DriveMap& drives, std::uint64_t entry);

// The entry number a text gives: digits alone, blanks around them aside; nothing for any other text.
std::optional<std::uint64_t> entryNumberOf(std::string_view text);

// What the command and the menu say when it is done: "Entry 12 (Alien) is in use again; its keys are in the
// indexes."
std::string undeletedText(const Undeleted& entry);

}  // namespace kornix::utility
