#pragma once

#include <string>

#include "catalog/catalog_lock.h"
#include "platform/drive_map.h"
#include "utility/menu/utility_screen.h"

namespace kornix::utility {

// The functions of the utility's menu, each on a screen of its own that ends when the user has read what it
// did. Failures are shown in the utility's words; nothing is thrown past them but the end of a key script.
void rebuildIndexesScreen(UtilityScreen& screen, const platform::DriveMap& drives);
// Switches the indexes over; answers the message for the menu, or shows why they cannot be switched on.
std::string switchIndexesOver(UtilityScreen& screen, const platform::DriveMap& drives);
void renameLabelsScreen(UtilityScreen& screen, const platform::DriveMap& drives);
void checkCatalogScreen(UtilityScreen& screen, const platform::DriveMap& drives);
void exportScreen(UtilityScreen& screen, const platform::DriveMap& drives);
// Imports holding the catalogue through `lock` (creating it when it is not there yet).
void importScreen(UtilityScreen& screen, const platform::DriveMap& drives, catalog::CatalogLock& lock);
// Asks for the number of an emptied entry and brings it back (utility/undelete.h).
void undeleteScreen(UtilityScreen& screen, const platform::DriveMap& drives);

}  // namespace kornix::utility
