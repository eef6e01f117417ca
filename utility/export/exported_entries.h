#pragma once

#include <functional>
#include <string_view>

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"
#include "utility/catalog_in_use.h"

namespace kornix::utility {

// A field of a record as stored: its full width, blanks and zero bytes included.
std::string_view storedText(const catalog::CatalogRecord& record, catalog::Field field);

// Calls `visit(entry, record)` for every entry `InUse` or `Deleted`, in entry order; the holes of a sparse data
// file, which hold only empty records, are passed over. File errors raise UtilityError naming the data file.
void forEachEntry(OpenCatalog& catalog,
                  const std::function<void(catalog::EntryNumber, const catalog::CatalogRecord&)>& visit);

}  // namespace kornix::utility
