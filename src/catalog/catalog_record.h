#pragma once

// The catalogue's files as records: layouts, the control file, the data files, the companion names, the
// lock. May use: text, platform.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "catalog/entry_number.h"
#include "platform/record_file.h"

namespace kornix::catalog {

// The three data files that hold an entry, each as one record of its own length.
enum class RecordPart { Dat, Da2, Da3 };

inline constexpr std::size_t DatRecordLength = 200;
// The DAT, DA2 and DA3 files are written only while they hold whole records.
inline constexpr platform::RecordFileKind DataFileKind{.name = "data file"};
inline constexpr std::size_t Da2RecordLength = 340;
inline constexpr std::size_t Da3RecordLength = 136;

// Every text field of an entry.
enum class Field {
  Title,
  Stars,
  Director,
  CatalogNo,
  Renamable1,
  Renamable2,
  Renamable3,
  Renamable4,
  Renamable5,
  Renamable6,
  Renamable7,
  Renamable8,
  Renamable9,
  Renamable10,
  Renamable11,
  Value,
  Studio,
  Soundtrack,
  Screenplay,
  Comment,
  Time,
};
inline constexpr int FieldCount = static_cast<int>(Field::Time) + 1;

// Renamable field n, 1 to 11.
Field renamableField(int n);

struct FieldLocation {
  RecordPart part;
  std::size_t offset;
  std::size_t width;
};
const FieldLocation& fieldLocation(Field field);

// Values of the DAT status word.
namespace entrystatus {
inline constexpr int Empty = 0;
inline constexpr int InUse = 2;
inline constexpr int Deleted = 9;
}  // namespace entrystatus

// Where a DAT record holds its status word, a 2-byte integer.
inline constexpr std::size_t DatStatusOffset = 187;

// The status word of a DAT record, from its bytes as the data file holds them.
inline int statusOf(std::span<const std::uint8_t> dat) {
  return static_cast<std::int16_t>(dat[DatStatusOffset] | dat[DatStatusOffset + 1] << 8);
}

// One entry as the bytes of its DAT, DA2 and DA3 records. Bytes that no field names (the reserved parts of
// the DAT record) are carried as they were read.
class CatalogRecord {
 public:
  // All three records of zero bytes, as an entry never written reads.
  CatalogRecord();

  const platform::Record& part(RecordPart which) const;
  // Replaces one record's bytes; fails with std::invalid_argument for a record of another length.
  void setPart(RecordPart which, platform::Record record);
  // The same in place, from bytes of the record's length.
  void copyIntoPart(RecordPart which, std::span<const std::uint8_t> bytes);

  // The field's bytes as stored, padding included.
  std::string field(Field which) const;
  // Left-justified, padded with blanks or cut to the field's width.
  void setField(Field which, std::string_view text);
  // Copies every field that lies in `which` from `other`.
  void copyFields(const CatalogRecord& other, RecordPart which);

  // The status word of the DAT record.
  int status() const;
  void setStatus(int status);
  // The status words of the DA2 and DA3 records, written as "in use" and never read.
  int da2Status() const;
  void setDa2Status(int status);
  int da3Status() const;
  void setDa3Status(int status);

  // The links to the entries written before and after this one as new entries, read as stored.
  float nextEntry() const;
  void setNextEntry(EntryNumber entry);
  float previousEntry() const;
  void setPreviousEntry(EntryNumber entry);

  friend bool operator==(const CatalogRecord&, const CatalogRecord&) = default;

 private:
  template <typename Self>
  static auto& partOf(Self& self, RecordPart which);
  platform::Record& mutablePart(RecordPart which);

  platform::Record dat_;
  platform::Record da2_;
  platform::Record da3_;
};

}  // namespace kornix::catalog
