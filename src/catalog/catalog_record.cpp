/*
 * Maps the fields of an entry onto fixed byte ranges of three records and reads and writes them
 * there. Text goes through one table of locations, while status words and entry links have offsets
 * of their own. The three records get their lengths in the constructor, and later replacements
 * must match them, so the offsets stay within the bytes.
 */
#include "catalog/catalog_record.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace kornix::catalog {
namespace {

// Indexed by the value of Field, so the rows must stand in the order of the enumerators; a row out
// of place would silently swap two fields. Offsets count from 0 within the record: Title takes
// bytes 147 to 186 of the DAT record, just before the status word at 187.
constexpr std::array<FieldLocation, FieldCount> Locations{{
    {RecordPart::Dat, 147, 40},  // Title
    {RecordPart::Dat, 0, 40},    // Stars
    {RecordPart::Dat, 40, 40},   // Director
    {RecordPart::Dat, 80, 14},   // CatalogNo
    {RecordPart::Dat, 94, 25},   // Renamable1
    {RecordPart::Da2, 0, 40},    // Renamable2
    {RecordPart::Da2, 40, 40},   // Renamable3
    {RecordPart::Da2, 80, 40},   // Renamable4
    {RecordPart::Da2, 120, 10},  // Renamable5
    {RecordPart::Da2, 130, 8},   // Renamable6
    {RecordPart::Da2, 320, 20},  // Renamable7, behind the DA2 status word
    {RecordPart::Da2, 138, 60},  // Renamable8
    {RecordPart::Da2, 198, 60},  // Renamable9
    {RecordPart::Da2, 258, 60},  // Renamable10
    {RecordPart::Da3, 130, 4},   // Renamable11
    {RecordPart::Dat, 139, 8},   // Value
    {RecordPart::Da3, 0, 35},    // Studio
    {RecordPart::Da3, 35, 35},   // Soundtrack
    {RecordPart::Da3, 70, 30},   // Screenplay
    {RecordPart::Da3, 100, 16},  // Comment
    {RecordPart::Da3, 116, 14},  // Time
}};

// The links and status words lie in the gaps between text fields. Renamable1 ends at byte 118 and
// the next link starts at 119; Renamable10 ends at 317 and the DA2 status word takes 318 and 319.
constexpr std::size_t NextEntryOffset = 119;
constexpr std::size_t PreviousEntryOffset = 127;
constexpr std::size_t Da2StatusOffset = 318;
constexpr std::size_t Da3StatusOffset = 134;

}  // namespace

// Counts on from Renamable1, so the eleven enumerators must stay consecutive: n = 11 gives
// Renamable1 + 10, which is Renamable11.
Field renamableField(int n) {
  if (n < 1 || n > 11) throw std::out_of_range("no renamable field " + std::to_string(n));
  return static_cast<Field>(static_cast<int>(Field::Renamable1) + n - 1);
}

const FieldLocation& fieldLocation(Field field) { return Locations.at(static_cast<std::size_t>(field)); }

CatalogRecord::CatalogRecord() : dat_(DatRecordLength), da2_(Da2RecordLength), da3_(Da3RecordLength) {}

// Self is deduced as const or not from the caller's object, so one switch serves both part and
// mutablePart and the constness carries over to the record returned.
template <typename Self>
auto& CatalogRecord::partOf(Self& self, RecordPart which) {
  switch (which) {
    case RecordPart::Dat: return self.dat_;
    case RecordPart::Da2: return self.da2_;
    case RecordPart::Da3: return self.da3_;
  }
  throw std::invalid_argument("no such record part");
}

const platform::Record& CatalogRecord::part(RecordPart which) const { return partOf(*this, which); }

platform::Record& CatalogRecord::mutablePart(RecordPart which) { return partOf(*this, which); }

void CatalogRecord::setPart(RecordPart which, platform::Record record) {
  platform::Record& target = mutablePart(which);
  // Checked before the move, so a record of the wrong length leaves the old bytes in place.
  if (record.size() != target.size()) {
    throw std::invalid_argument("a record of " + std::to_string(record.size()) + " bytes where " +
                                std::to_string(target.size()) + " belong");
  }
  target = std::move(record);
}

void CatalogRecord::copyIntoPart(RecordPart which, std::span<const std::uint8_t> bytes) {
  platform::Record& target = mutablePart(which);
  if (bytes.size() != target.size()) {
    throw std::invalid_argument(std::to_string(bytes.size()) + " bytes for a record of " + std::to_string(target.size()));
  }
  std::copy(bytes.begin(), bytes.end(), target.bytes().begin());
}

std::string CatalogRecord::field(Field which) const {
  const FieldLocation& location = fieldLocation(which);
  return part(location.part).text(location.offset, location.width);
}

void CatalogRecord::setField(Field which, std::string_view text) {
  const FieldLocation& location = fieldLocation(which);
  mutablePart(location.part).setText(location.offset, location.width, text);
}

// Goes by the location table, so only named text fields are copied. For Da3 that is Renamable11
// and Studio to Time; the status word at 134 keeps its value, as do the links and unnamed bytes in
// the case of Dat.
void CatalogRecord::copyFields(const CatalogRecord& other, RecordPart which) {
  for (int i = 0; i < FieldCount; ++i) {
    const auto field = static_cast<Field>(i);
    if (fieldLocation(field).part == which) setField(field, other.field(field));
  }
}

int CatalogRecord::status() const { return statusOf(dat_.bytes()); }
// The status is narrowed to the 16 bits that the record has for it.
void CatalogRecord::setStatus(int status) { dat_.setInteger(DatStatusOffset, static_cast<std::int16_t>(status)); }
int CatalogRecord::da2Status() const { return da2_.integer(Da2StatusOffset); }
void CatalogRecord::setDa2Status(int status) { da2_.setInteger(Da2StatusOffset, static_cast<std::int16_t>(status)); }
int CatalogRecord::da3Status() const { return da3_.integer(Da3StatusOffset); }
void CatalogRecord::setDa3Status(int status) { da3_.setInteger(Da3StatusOffset, static_cast<std::int16_t>(status)); }

// Gives the stored single as it is; the caller has to turn it into an entry number and deal with a
// value that is none.
float CatalogRecord::nextEntry() const { return dat_.single(NextEntryOffset); }
void CatalogRecord::setNextEntry(EntryNumber entry) { dat_.setSingle(NextEntryOffset, storedEntryNumber(entry)); }
float CatalogRecord::previousEntry() const { return dat_.single(PreviousEntryOffset); }
void CatalogRecord::setPreviousEntry(EntryNumber entry) {
  dat_.setSingle(PreviousEntryOffset, storedEntryNumber(entry));
}

}  // namespace kornix::catalog
