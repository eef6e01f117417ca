#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "index/index_set.h"
#include "platform/drive_map.h"

namespace kornix::utility {

struct RebuiltIndex {
  std::string fileName;  // as written, e.g. VIDEOS01.NDX
  std::size_t keys = 0;
};

struct ReindexResult {
  std::uint32_t records = 0;  // records of the data file read
  std::array<RebuiltIndex, index::IndexSet::Members> indexes;
};

// How far a long piece of work has come: `done` of `total` steps. Called on the caller's thread, a few times a
// second at most.
using ProgressReport = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Rebuilds the three indexes of the catalogue named in the settings file from its DAT file: every entry in use
// or marked deleted (status 2 or 9) gives its TITLE, STAR(s) and DIRECTOR as keys, entirely blank fields left
// out, equal keys in entry order. The data file is read in parts side by side, then the three indexes are built
// side by side, each under a temporary name of the program's own (utility/index_file_build.h) and made durable;
// only when all three are complete are they renamed into place (and the directory made durable), so a failed
// or interrupted rebuild leaves the old indexes. A missing catalogue is refused without creating anything.
// Failures raise UtilityError.
// The keys of at most `recordsInMemory` records are held in memory at a time (the default about 190 MiB); a larger
// catalogue is read a stretch at a time, each stretch's keys sorted into a run on disk beside the indexes (a file
// without a name), and the runs merged into the indexes.
inline constexpr std::uint32_t RecordsInMemory = 1'500'000;
ReindexResult reindexCatalog(const platform::DriveMap& drives, const ProgressReport& progress = {},
                             std::uint32_t recordsInMemory = RecordsInMemory);

}  // namespace kornix::utility
