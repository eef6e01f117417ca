/*
 * Builds a new entry's records from the form's, with the DAT part laid over the last entry's.
 */
#include "catalog/new_entry.h"

namespace kornix::catalog {

CatalogRecord newEntryRecord(const platform::Record& lastDat, const CatalogRecord& fromForm, EntryNumber last,
                             EntryNumber entry) {
  CatalogRecord record = fromForm;
  // Replaces the whole DAT part, so fields and links must follow.
  record.setPart(RecordPart::Dat, lastDat);
  record.copyFields(fromForm, RecordPart::Dat);
  record.setPreviousEntry(last);
  record.setNextEntry(entry);
  record.setStatus(entrystatus::InUse);
  record.setDa2Status(entrystatus::InUse);
  record.setDa3Status(entrystatus::InUse);
  return record;
}

}  // namespace kornix::catalog
