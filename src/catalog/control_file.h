#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/entry_number.h"
#include "catalog/label_table.h"
#include "platform/record_file.h"

namespace kornix::catalog {

// The catalogue's control file (extension KXR) of 14-byte records: its level, entry count, the entry written
// last as a new entry, and the labels of its renamable fields. Every write reads its record, changes the named
// fields and writes the record back, so the bytes this program does not use are carried over.
class ControlFile {
 public:
  static constexpr std::size_t RecordLength = 14;

  // Closes what was open; the file is created empty when missing. File errors raise PlatformError.
  void open(const std::string& path);
  void close();
  bool isOpen() const { return file_.isOpen(); }

  int level();
  void setLevel(int level);

  // The entry count as stored, and as the program counts from it (`entryCountOf`).
  double storedEntryCount();
  EntryNumber entryCount();
  void setEntryCount(EntryNumber count);

  // The entry written last as a new entry, as stored.
  float storedLastEntry();
  // The same as the program starts from it: 1 when none is stored (below 0.9).
  EntryNumber lastEntry();
  void setLastEntry(EntryNumber entry);

  // Labels the file holds no usable text for take their defaults.
  LabelTable labels();
  // Writes label n (1 to 11) into its field, padded with blanks or cut to the label's width.
  void setLabel(int field, std::string_view text);
  // Makes label n absent again (zero bytes, as in a record never written), so that its default is used.
  void clearLabel(int field);

  // While a change is under way, every write keeps what it overwrites in `journal` and waits until
  // writePending(), called once the journal is durable; nullptr ends the change (platform::RecordFile tells how).
  void keepChangesIn(platform::OverwriteKeeper* journal) { file_.keepChangesIn(journal); }
  void writePending() { file_.writePending(); }

  // Makes what was written durable.
  void sync() { file_.sync(); }
  void startSync() noexcept { file_.startSync(); }

 private:
  platform::RecordFile file_;
};

}  // namespace kornix::catalog
