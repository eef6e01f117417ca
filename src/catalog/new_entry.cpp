#include "catalog/new_entry.h"

namespace kornix::catalog {

CatalogRecord newEntryRecord(const console::Record& lastDat, const CatalogRecord& fromForm, std::uint32_t last,
                             std::uint32_t entry) {
  CatalogRecord record = fromForm;
  record.setPart(RecordPart::Dat, lastDat);
  record.copyFields(fromForm, RecordPart::Dat);
  record.setPreviousEntry(static_cast<float>(last));
  record.setNextEntry(static_cast<float>(entry));
  record.setStatus(entrystatus::InUse);
  record.setDa2Status(entrystatus::InUse);
  record.setDa3Status(entrystatus::InUse);
  return record;
}

}  // namespace kornix::catalog
