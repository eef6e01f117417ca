#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_lock.h"
#include "platform/drive_map.h"
#include "platform/platform_error.h"
#include "utility/import/import_rows.h"

namespace kornix::utility {

struct ImportResult {
  std::uint32_t entries = 0;
  std::uint32_t first = 0;  // the numbers the first and the last entry got
  std::uint32_t last = 0;
  // The rows whose VALUE a total reads otherwise than it looks, imported as they are: the first BadRowsListed
  // ("row 3: VALUE is ...") and how many in all.
  std::vector<std::string> warnings;
  std::uint64_t warned = 0;
  // The import is done, but the flush of the directory after it failed: a power cut soon could still undo it.
  std::optional<platform::PlatformError> unflushed;
};

// Adds the entries of a CSV file (UTF-8, RFC 4180, a header row naming its columns as the export does) to the
// catalogue named in the settings, creating the catalogue when it is not there yet. Each row becomes a new
// entry, placed and linked as the new-entry form places and links it, with the status of its row (2 in use,
// 9 deleted; 2 when there is no STATUS column); an ENTRY column is not used, the entries being numbered as they
// are placed. While the indexes are on, the keys of the new entries are added to them (blank keys left out).
//
// Each row is checked as it is read (import_rows.h): a row of the wrong width, a field too long for its width, a
// cell the cell rules refuse, a bad status or a column the catalogue's level does not have puts back what the
// rows before it wrote and raises UtilityError naming every bad row of the file and saying why: the catalogue
// stays as it was. So does a failure while writing. A VALUE whose number is not plain is imported with a warning
// in the result, or, with UnplainValues::Refuse, is a bad row too.
//
// The catalogue is held through `lock` (taken at once, or, creating the catalogue's data file when it is not
// there yet, once the file's header has been read) and changed all or nothing (utility/import_change.h).
// SIGTERM, SIGHUP and SIGINT stop the import: every file is put back, and StoppedBySignal raised.
ImportResult importCatalog(const platform::DriveMap& drives, const std::string& file, catalog::CatalogLock& lock,
                           UnplainValues unplainValues = UnplainValues::Warn);
// The same holding the catalogue for the import only.
ImportResult importCatalog(const platform::DriveMap& drives, const std::string& file,
                           UnplainValues unplainValues = UnplainValues::Warn);

// The warnings of an import, a line each, the last one counting those not listed; none when there are none.
std::vector<std::string> warningLines(const ImportResult& result);

}  // namespace kornix::utility
