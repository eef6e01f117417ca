/*
 * Reads and writes single values at fixed places in a file of small numbered records. Getters read
 * the file at each call and nothing is cached here, so a value set is not remembered apart from
 * the file. Setters change their own bytes within a record through update, which matters where one
 * record holds several values, as the level and the entry count do.
 */
#include "catalog/control_file.h"

#include <algorithm>
#include <array>

namespace kornix::catalog {
namespace {

constexpr std::uint32_t CountsRecord = 1;
constexpr std::size_t LevelOffset = 0;
constexpr std::size_t EntryCountOffset = 2;

// Record numbers start at 1, so the last entry stands at byte (5 - 1) * 14 + 2 = 58 of the file.
constexpr std::uint32_t LastEntryRecord = 5;
constexpr std::size_t LastEntryOffset = 2;
// The entry number stands left-justified in an 8-byte field: the single's four bytes, then four blanks.
constexpr std::size_t LastEntryPaddingOffset = 6;
constexpr std::size_t LastEntryPaddingWidth = 4;

constexpr float NoLastEntryBelow = 0.9f;

struct LabelLocation {
  std::uint32_t record;
  std::size_t offset;
};

// Label n is at index n - 1. Labels 2 to 10 each start a record, 7 to 15, while the first and the
// last share records 2 and 3 with other bytes.
constexpr std::array<LabelLocation, LabelTable::Count> LabelLocations{{
    {2, 10},
    {7, 0},
    {8, 0},
    {9, 0},
    {10, 0},
    {11, 0},
    {12, 0},
    {13, 0},
    {14, 0},
    {15, 0},
    {3, 2},
}};

// The cast matters where char is signed: code 130 would read as -126 and pass for absent. A label
// of blanks begins with code 32 and so counts as present.
bool isAbsentLabel(const std::string& stored) { return static_cast<unsigned char>(stored.front()) < 32; }

const LabelLocation& labelLocation(int field) {
  (void)LabelTable::width(field);  // fails for a field that is not renamable
  // The width call above must stay ahead of this, since field 0 would index far outside the table.
  return LabelLocations[static_cast<std::size_t>(field - 1)];
}

}  // namespace

void ControlFile::open(const std::string& path) {
  close();
  // Records 1 to 15 are all a control file holds.
  file_ = platform::RecordFile::open(path, RecordLength, {.name = "control file", .largestSize = 15 * RecordLength});
}

void ControlFile::close() { file_.close(); }

int ControlFile::level() { return file_.read(CountsRecord).integer(LevelOffset); }

void ControlFile::setLevel(int level) {
  file_.update(CountsRecord, [level](platform::Record& record) {
    record.setInteger(LevelOffset, static_cast<std::int16_t>(level));
  });
}

double ControlFile::storedEntryCount() { return file_.read(CountsRecord).doublePrecision(EntryCountOffset); }

EntryNumber ControlFile::entryCount() { return entryCountOf(storedEntryCount()); }

void ControlFile::setEntryCount(EntryNumber count) {
  file_.update(CountsRecord, [count](platform::Record& record) { record.setDoublePrecision(EntryCountOffset, count); });
}

float ControlFile::storedLastEntry() { return file_.read(LastEntryRecord).single(LastEntryOffset); }

// A record of zero bytes reads as 0 and gives entry 1, so callers get a usable start from a new
// file.
EntryNumber ControlFile::lastEntry() {
  const float stored = storedLastEntry();
  return stored < NoLastEntryBelow ? 1 : recordNumberOf(stored);
}

void ControlFile::setLastEntry(EntryNumber entry) {
  file_.update(LastEntryRecord, [entry](platform::Record& record) {
    record.setSingle(LastEntryOffset, storedEntryNumber(entry));
    record.setText(LastEntryPaddingOffset, LastEntryPaddingWidth, "    ");
  });
}

// Starts from the table's defaults and overwrites just those labels for which the file holds text.
LabelTable ControlFile::labels() {
  LabelTable table;
  for (int field = 1; field <= LabelTable::Count; ++field) {
    const LabelLocation& location = labelLocation(field);
    const std::string stored = file_.read(location.record).text(location.offset, LabelTable::width(field));
    if (!isAbsentLabel(stored)) table.setLabel(field, stored);
  }
  return table;
}

void ControlFile::setLabel(int field, std::string_view text) {
  const LabelLocation& location = labelLocation(field);
  file_.update(location.record, [&](platform::Record& record) {
    record.setText(location.offset, LabelTable::width(field), text);
  });
}

// Zero bytes are needed here, because setting an empty text would pad with blanks, which labels()
// takes for a label that is present.
void ControlFile::clearLabel(int field) {
  const LabelLocation& location = labelLocation(field);
  file_.update(location.record, [&](platform::Record& record) {
    const auto bytes = record.bytes().subspan(location.offset, LabelTable::width(field));
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  });
}

}  // namespace kornix::catalog
