#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kornix::store::journal {

// The layout of a rollback journal, read and written by rollback_journal.cpp.
//
//   header (at offset 0, 32 bytes):
//     mark "KORNIXJ" | format version (1) | state (1) | written with its records (1) | summary length (2)
//     | record count (4) | salt (8) | 4 zero bytes | CRC-32 of the 28 bytes before it and of the summary (4)
//   summary (from offset 32, of the length the header gives, at most 480 bytes: the header and its summary are
//   one 512-byte sector, written in one write), describing the records of the change's first group of writes:
//     name count (1) | for each name: length (1) | name
//     | for each record: kind (1) | the number of its name (1) | then for a size record the size (8), for a bytes
//       record offset (8) | length (4) | CRC-32 of the bytes kept (4)
//   the bytes kept by the summary's bytes records, one after another, behind the summary;
//   then the further records, each describing itself:
//     kind (1) | name length (1) | number (4) | offset (8) | length (8) | name | head check (4) | data | check (4)
// Integers are little-endian. A size record (kind 'S') holds the file's size in place of the offset and no data; a
// bytes record (kind 'B') holds the old bytes at the offset; an absent record (kind 'A', offset and length zero)
// says the file did not exist before the change, so that putting it back removes it; an original record (kind 'O',
// offset and length zero) says the change writes the file anew and keeps the file as it was under the name its set
// gives it for that, so that putting it back renames that file over it. Records are numbered from 0 in
// the order written, the summary's first. The checks of a record describing itself are the CRC-32 of the
// journal's salt followed by the record's bytes before them, so that a record of another journal (another salt)
// never passes for one of this one; the head check lets what a record names be trusted before its data is read.
// The count says how many records are durable; those after it were written for a group of writes that was never
// begun. A header of 32 zero bytes is a journal cleared (its change done) or never made durable: nothing was
// written that it covers.
//
// A change's first header is written with its summary just after the bytes the summary's records keep, and made
// durable with them by one flush, before anything it covers is written: a power cut during that flush may keep
// the header without all the bytes. So a header written with its records whose bytes do not check out belongs to a change cut off
// before it wrote anything when every file is still as the summary has it (the CRC-32 of the bytes at each place
// kept, each size, each file absent), and is damaged otherwise. A header written again (a further group of
// writes, records of their own) is written only after the records it counts were flushed: any of them that does
// not check out is damage.
inline constexpr std::array<std::uint8_t, 7> Mark{'K', 'O', 'R', 'N', 'I', 'X', 'J'};
inline constexpr std::uint8_t Version = '3';
// The version kornix 0.2.0 wrote: this header with its three bytes after the state zero (no summary), then the
// records as they are still written. A change that one cut off is put back as it is.
inline constexpr std::uint8_t EarlierVersion = '2';
inline constexpr std::size_t HeaderSize = 32;
inline constexpr std::size_t LongestSummary = 512 - HeaderSize;
inline constexpr std::size_t RecordHead = 1 + 1 + 4 + 8 + 8;
inline constexpr std::size_t CheckBytes = 4;
// Longest plain name a record holds: the catalogue's names are far shorter.
inline constexpr std::size_t LongestName = 64;

enum class State : std::uint8_t {
  Live = 'L',   // the change it belongs to is under way or was cut off
  Ended = 'E',  // the change was finished or put back through another name of the journal
};

enum class Kind : std::uint8_t { Size = 'S', Bytes = 'B', Absent = 'A', Original = 'O' };

using Salt = std::array<std::uint8_t, 8>;

// A record as the summary describes it.
struct SummaryEntry {
  Kind kind;
  std::string name;
  std::uint64_t offset;  // the size, for a size record
  std::uint64_t length;
  std::uint32_t keptCheck;  // CRC-32 of the bytes kept; zero for a size or absent record
};

// The summary of `entries`; nothing when it cannot hold them (a length of 4 GiB or more, more than 255 names,
// longer than LongestSummary).
std::optional<std::vector<std::uint8_t>> encodeSummary(const std::vector<SummaryEntry>& entries);

struct Header {
  State state = State::Live;
  std::uint32_t records = 0;
  Salt salt{};
  // Written with the records it counts, and made durable with them by one flush: all of them are the summary's.
  bool writtenWithRecords = false;
  std::vector<SummaryEntry> summary;     // the first records, at most `records`
  std::uint64_t recordsAt = HeaderSize;  // read from the header: where the bytes of the summary's records begin
};

// The header and its summary. Raises std::length_error for a summary encodeSummary() cannot hold.
std::vector<std::uint8_t> encodeHeader(const Header& header);

// What the first bytes of a file of the journal's name say it is.
enum class HeaderKind {
  NeverDurable,  // all zero: a journal cleared, or the change cut off before its journal was durable
  Journal,       // a whole header of this format
  OtherVersion,  // the mark of a journal, another format version
  Damaged,       // the mark and this version, but the header's check fails
  Foreign,       // not a journal of this program
};
// `first`: the journal's first HeaderSize + LongestSummary bytes, or all of it when it is shorter.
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

}  // namespace kornix::store::journal
