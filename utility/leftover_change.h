#pragma once

#include <string>

#include "catalog/catalog_lock.h"
#include "platform/drive_map.h"

namespace kornix::utility {

// What was done about a journal left over, for the user: nothing told when there was none.
struct LeftoverChange {
  std::string told;      // for the command's messages: "VIDEOS.KXJ: ... was undone; ..."
  std::string menuNote;  // for the menu's message line: " UNFINISHED CHANGE UNDONE "
};

// Before a command or the menu reads the catalogue the settings name: puts it back from the journal of a
// change that did not finish (an import killed, a power cut during a save), holding the catalogue through
// `lock` meanwhile, or sets a stale journal aside. A catalogue another program holds is changing under it:
// UtilityError naming the holder. A journal that is not put back (not a journal, another user's, damaged,
// ...) stops the program: UtilityError saying why and what to do.
LeftoverChange putBackLeftoverChange(catalog::CatalogLock& lock, const platform::DriveMap& drives);

}  // namespace kornix::utility
