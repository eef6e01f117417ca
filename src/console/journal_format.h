#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kornix::console::journal {

// The layout of a rollback journal, read and written by rollback_journal.cpp.
//
//   header (at offset 0, 4096 bytes with what follows it):
//     mark "KORNIXJ" | format version (1) | state (1) | summarised (1) | summary length (2) | record count (4)
//     | salt (8) | 4 zero bytes | CRC-32 of the 28 bytes before it and of the summary (4)
//   summary (from offset 32, only in a summarised header): for each record counted, in order,
//     kind (1) | name length (1) | name | offset (8) | length (8) | CRC-32 of the bytes kept (4)
//   records, from offset 4096 on, one after another:
//     kind (1) | name length (1) | number (4) | offset (8) | length (8) | name | head check (4) | data | check (4)
// Integers are little-endian. A size record (kind 'S') holds the file's size in place of the offset and no data; a
// bytes record (kind 'B') holds the old bytes at the offset; an absent record (kind 'A', offset and length zero)
// says the file did not exist before the change, so that putting it back removes it. Records are numbered from 0 in
// the order written. Each check is the CRC-32 of the journal's salt followed by the record's bytes before it, so
// that a record of another journal (another salt) never passes for one of this one; the head check lets what a
// record names be trusted before its data is read. The count says how many records are durable; those after it were
// written for a group of writes that was never begun. A header whose first 32 bytes are zero is a journal cleared
// (its change done) or never made durable: nothing was written that it covers.
//
// The header is written in one write, and its first write is made durable with the records it counts, by one
// flush: a power cut during that flush may keep the header without some of the records. Such a header is
// summarised: it holds, for every record, what the record keeps and the CRC-32 of the old bytes, so that a journal
// whose records do not check out is known to belong to a change cut off before it wrote anything when every file
// is still as the summary has it (and is refused, damaged, otherwise). A header written again over records already
// durable (a further group of writes) counts them without a summary, and was written only after they were flushed.
inline constexpr std::array<std::uint8_t, 7> Mark{'K', 'O', 'R', 'N', 'I', 'X', 'J'};
inline constexpr std::uint8_t Version = '3';
// Bytes of the journal's header with its summary: records begin behind them.
inline constexpr std::size_t HeaderSize = 4096;
// The fixed part of the header, zero in a journal cleared.
inline constexpr std::size_t HeaderFixed = 32;
inline constexpr std::size_t RecordHead = 1 + 1 + 4 + 8 + 8;
inline constexpr std::size_t CheckBytes = 4;
// Longest plain name a record holds: the catalogue's names are far shorter.
inline constexpr std::size_t LongestName = 64;

enum class State : std::uint8_t {
  Live = 'L',   // the change it belongs to is under way or was cut off
  Ended = 'E',  // the change was finished or played back through another name of the journal
};

enum class Kind : std::uint8_t { Size = 'S', Bytes = 'B', Absent = 'A' };

using Salt = std::array<std::uint8_t, 8>;

// What a record keeps, as a summarised header repeats it.
struct SummaryEntry {
  Kind kind;
  std::string name;
  std::uint64_t offset;  // the size, for a size record
  std::uint64_t length;
  std::uint32_t keptCheck;  // CRC-32 of the bytes kept; zero for a size or absent record
};

// Bytes an entry takes in the summary.
std::size_t summarySize(const SummaryEntry& entry);
// Most bytes the summary may take.
inline constexpr std::size_t LongestSummary = HeaderSize - HeaderFixed;

struct Header {
  State state = State::Live;
  std::uint32_t records = 0;
  Salt salt{};
  // Whether the header holds a summary of its records (`summary`, one entry for each record counted).
  bool summarised = false;
  std::vector<SummaryEntry> summary;
};

std::array<std::uint8_t, HeaderSize> encodeHeader(const Header& header);

// What the first bytes of a file of the journal's name say it is.
enum class HeaderKind {
  NeverDurable,  // the fixed part zero: a journal cleared, or the change cut off before its journal was durable
  Journal,       // a whole header of this format
  OtherVersion,  // the mark of a journal, another format version
  Damaged,       // the mark and this version, but the header's check fails
  Foreign,       // not a journal of this program
};
HeaderKind classifyHeader(std::span<const std::uint8_t> first, Header& header);

struct RecordHeadFields {
  Kind kind;
  std::uint8_t nameLength;
  std::uint32_t number;
  std::uint64_t offset;
  std::uint64_t length;
};

std::array<std::uint8_t, RecordHead> encodeRecordHead(const RecordHeadFields& fields);
// The fields of a record's head; nothing when its kind or name length is none this program writes.
std::optional<RecordHeadFields> decodeRecordHead(std::span<const std::uint8_t, RecordHead> head);

// The running check of one record: begun with the salt, carried over its bytes.
class RecordCheck {
 public:
  explicit RecordCheck(const Salt& salt);
  void add(std::span<const std::uint8_t> bytes);
  std::uint32_t value() const { return crc_; }

 private:
  std::uint32_t crc_ = 0;
};

// CRC-32 (as zlib's), carried on over pieces: start with 0.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

template <typename Integer>
void putLittleEndian(std::vector<std::uint8_t>& out, Integer value) {
  for (std::size_t i = 0; i < sizeof(Integer); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <typename Integer>
Integer getLittleEndian(const std::uint8_t* bytes) {
  Integer value = 0;
  for (std::size_t i = 0; i < sizeof(Integer); ++i) value |= static_cast<Integer>(Integer{bytes[i]} << (8 * i));
  return value;
}

}  // namespace kornix::console::journal
