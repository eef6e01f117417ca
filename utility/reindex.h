#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "console/dos_path.h"

namespace kornix::utility {

struct RebuiltIndex {
  std::string fileName;  // as written, e.g. VIDEOS01.NDX
  std::size_t keys = 0;
};

struct ReindexResult {
  int status = 0;  // 0, or the index status that stopped the rebuild
  std::string message;  // what went wrong, for the user
  std::array<RebuiltIndex, 3> indexes;
};

// Rebuilds the three indexes of the catalogue named in the settings file from its DAT file: every entry in use
// or marked deleted (status 2 or 9) gives its TITLE, STAR(s) and DIRECTOR as keys, entirely blank fields left
// out, equal keys in entry order. Each index is written under a temporary name and renamed into place, so an
// interrupted rebuild leaves the old file whole. Raises PlatformError for failures of the catalogue's files.
ReindexResult reindexCatalog(const console::DriveMap& drives);

}  // namespace kornix::utility
