#pragma once

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"

namespace kornix::catalog {

// The records of a new entry numbered `entry`, written behind the entry `last` whose DAT record is `lastDat`:
// the fields of `fromForm` over the bytes of that record (its reserved bytes carried over), linked back to it
// and pointing to itself, with every status word "in use".
CatalogRecord newEntryRecord(const platform::Record& lastDat, const CatalogRecord& fromForm, EntryNumber last,
                             EntryNumber entry);

}  // namespace kornix::catalog
