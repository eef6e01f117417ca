#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "utility/reindex/reindex.h"

namespace kornix::utility {

struct CheckReport {
  std::vector<std::string> problems;  // one line each, naming the file
  // What is worth knowing but no damage, one line each: the indexes left out while they are switched off,
  // files a change that did not finish left behind, entries emptied whose data is still there.
  std::vector<std::string> notes;
  std::uint32_t records = 0;  // records of the data file
  int indexesChecked = 0;

  bool sound() const { return problems.empty(); }
};

// Checks the catalogue named in the settings without changing it:
// - its data files against its level: the files the level uses are there, whole records, no DA2 or DA3 file
//   longer than the DAT file, a level the catalogue program knows;
// - the status words: `Empty`, `InUse` or `Deleted` in the DAT file, `Empty` or `InUse` in the others;
// - the entry count and the last entry of the control file against the data file;
// - the links: from the last entry back to the first, each entry's previous entry names it as its next, the
//   last entry points to itself, every entry in use or deleted is on that chain;
// - while the indexes are on, each index file: there, a sound tree (every page reached once, separators exact,
//   no page past the end) holding the key of every entry in use or deleted once, with its entry number, and
//   nothing else but the keys F4 keeps of an entry it emptied; while they are off they are left out, which a
//   note says;
// - the kinds of its files: a FIFO, directory or device in the place of one is named as what it is and not
//   opened; a control file whose size ends in a partial record.
// Notes name the files "NAME.new" a change that did not finish left beside the catalogue's files, and the
// entries emptied (status 0) that still hold their data.
// A missing catalogue raises UtilityError.
CheckReport checkCatalog(const platform::DriveMap& drives, const ProgressReport& progress = {});

}  // namespace kornix::utility
