#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/platform_error.h"
#include "utility/catalog_in_use.h"

namespace kornix::utility {

// What stands in the way of using the catalogue's index files, one line each naming the file: a file that is
// missing, a tree that is not sound, keys that are not 40-character text keys. Empty when all three are usable.
std::vector<std::string> indexFileProblems(const platform::DriveMap& drives, const CatalogInUse& where);

// Whether the settings have the indexes on.
bool indexesOn(const platform::DriveMap& drives);

// Switches the indexes on or off in the settings (record 2). Switching on is refused with a UtilityError that
// lists the problems while any index file is missing or damaged; the settings are then left as they were.
// Answers the failure of the directory flush after the change was done (changeThroughJournal).
std::optional<platform::PlatformError> switchIndexes(const platform::DriveMap& drives, bool on);

}  // namespace kornix::utility
