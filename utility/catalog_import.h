#pragma once

#include <cstdint>
#include <string>

#include "console/dos_path.h"

namespace kornix::utility {

struct ImportResult {
  std::uint32_t entries = 0;
  std::uint32_t first = 0;  // the numbers the first and the last entry got
  std::uint32_t last = 0;
};

// Adds the entries of a CSV file (UTF-8, RFC 4180, a header row naming its columns as the export does) to the
// catalogue named in the settings, creating the catalogue when it is not there yet. Each row becomes a new
// entry, placed and linked as the new-entry form places and links it, with the status of its row (2 in use,
// 9 deleted; 2 when there is no STATUS column); an ENTRY column is not used, the entries being numbered as they
// are placed. While the indexes are on, the keys of the new entries are added to them (blank keys left out).
//
// The whole file is checked before anything is written (import_rows.h): a row of the wrong width, a field too
// long for its width, a cell the cell rules refuse, a VALUE whose number is not plain, a bad status or a column
// the catalogue's level does not have raises UtilityError naming every bad row and saying why, and the
// catalogue stays as it was. A failure while writing
// puts every file back as it was before raising.
ImportResult importCatalog(const console::DriveMap& drives, const std::string& file);

}  // namespace kornix::utility
