#pragma once

#include <string>

#include "catalog/catalog_lock.h"
#include "console/dos_path.h"

namespace kornix::utility {

// Before a command or the menu reads the catalogue the settings name: puts it back from the journal of a
// change that did not finish (an import killed, a power cut during a save), holding the catalogue through
// `lock` meanwhile. Answers what the user is to be told ("VIDEOS.KXJ: ... was undone"), empty when there was
// nothing to put back. A catalogue another program holds is changing under it: UtilityError naming the holder.
std::string undoLeftoverChange(catalog::CatalogLock& lock, const console::DriveMap& drives);

}  // namespace kornix::utility
