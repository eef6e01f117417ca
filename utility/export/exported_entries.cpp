/*
 * Reads the stored entries of a catalogue's data file in one pass and gives raw views of a
 * record's fields.
 */
#include "utility/export/exported_entries.h"

#include "utility/utility_error.h"

namespace kornix::utility {

// The view points at the record's bytes and copies nothing, so it must not outlast them.
std::string_view storedText(const catalog::CatalogRecord& record, catalog::Field field) {
  const catalog::FieldLocation& location = catalog::fieldLocation(field);
  const auto bytes = record.part(location.part).bytes().subspan(location.offset, location.width);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void forEachEntry(OpenCatalog& catalog,
                  const std::function<void(catalog::EntryNumber, const catalog::CatalogRecord&)>& visit) {
  onFile(catalog.where.names.dataFile, [&] {
    // One record serves the whole pass and each read refills it, so `visit` must copy what it
    // keeps.
    catalog::CatalogRecord record;
    catalog.data.forEachStoredEntry(1, catalog.data.recordCount(), [&](catalog::EntryNumber entry) {
      catalog.data.readInto(entry, record);
      const int status = record.status();
      if (status == catalog::entrystatus::InUse || status == catalog::entrystatus::Deleted) visit(entry, record);
    });
  });
}

}  // namespace kornix::utility
