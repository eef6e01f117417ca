#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog_record.h"
#include "support/index_entries.h"

namespace kornix::testing {

// The default catalogue VIDEOS.DAT in the current directory, written and read back for the form's tests through
// the record layouts alone.
using Fields = std::map<catalog::Field, std::string>;

// Removes the catalogue's data and control files, so that the next run starts a new catalogue.
void forgetCatalogue();
// The control file VIDEOS.KXR with the level, the entry count and (when above 0) the entry written last.
void writeControl(int level, double entryCount, float lastEntry = 0);
// Entry n in VIDEOS.DAT, and VIDEOS.DA2 and VIDEOS.DA3 as the level asks, with the given fields and DAT status.
void writeEntry(int level, std::uint32_t entry, const Fields& fields, int status = catalog::entrystatus::InUse);
// Entry n as the files hold it (the DA2 and DA3 parts zero bytes where the files lack them).
catalog::CatalogRecord readEntry(std::uint32_t entry);

struct ControlRecords {
  int level;
  double entryCount;
  float lastEntry;
  std::string lastEntryPadding;  // the four bytes behind the last entry in record 5
};
ControlRecords readControl();

// The three indexes VIDEOS01.NDX to VIDEOS03.NDX, empty, and the settings with the index switch on.
void makeIndexes(bool unique = false);
// The keys and record numbers of index member k (1 to 3) in index order.
IndexEntries indexEntries(int member);

// A text padded with blanks to `width`.
std::string padded(const std::string& text, std::size_t width = 40);

}  // namespace kornix::testing
