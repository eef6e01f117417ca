/*
 * Turns the journal's header and record heads into bytes and back, and computes the CRC-32 that
 * guards them, working only on memory handed in. encodeHeader and classifyHeader are mirror
 * images: both take their check from headerCheck, and the offsets used for reading must match the
 * order in which the fields are appended. decodeSummary unpacks the summary once that check has
 * passed. Record heads are coded without name or checks; RecordCheck carries the sum over a
 * record's pieces in the order they are added.
 */
#include "console/journal_format.h"

#include <algorithm>
#include <optional>

namespace kornix::console::journal {
namespace {

// Each entry is the effect of one byte on a CRC that shifts right, so crc32 can take a byte per
// step instead of a bit. For n = 128, seven shifts leave 1 and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> crcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> CrcTable = crcTable();

// 32 - 4 = 28: both the number of fixed bytes the check covers and the offset where it is stored.
constexpr std::size_t HeaderChecked = HeaderFixed - CheckBytes;
constexpr std::size_t SummaryLengthAt = 10;
constexpr std::size_t RecordsAt = 12;
constexpr std::size_t SaltAt = 16;

// Cuts `fixed` to 28 bytes itself, so the encoder can pass its unfinished header and the decoder
// all 32 bytes. An empty summary leaves the sum unchanged.
std::uint32_t headerCheck(std::span<const std::uint8_t> fixed, std::span<const std::uint8_t> summary) {
  return crc32(crc32(0, fixed.first(HeaderChecked)), summary);
}

// The entries of a summary of `count` records that fills `bytes` exactly; nothing when it does not.
std::optional<std::vector<SummaryEntry>> decodeSummary(std::span<const std::uint8_t> bytes, std::uint32_t count) {
  std::vector<SummaryEntry> entries;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Kind and name length must both be present before they are read.
    if (bytes.size() - at < 2) return std::nullopt;
    const auto kind = static_cast<Kind>(bytes[at]);
    const std::size_t nameLength = bytes[at + 1];
    // The whole entry must fit before its fields are touched: a one-letter name needs 2 + 1 + 20 =
    // 23 bytes.
    if ((kind != Kind::Size && kind != Kind::Bytes && kind != Kind::Absent) || nameLength == 0 ||
        nameLength > LongestName || bytes.size() - at < 2 + nameLength + 8 + 8 + 4) {
      return std::nullopt;
    }
    const std::uint8_t* fields = &bytes[at + 2 + nameLength];
    entries.push_back({.kind = kind,
                       .name = std::string(reinterpret_cast<const char*>(&bytes[at + 2]), nameLength),
                       .offset = getLittleEndian<std::uint64_t>(fields),
                       .length = getLittleEndian<std::uint64_t>(fields + 8),
                       .keptCheck = getLittleEndian<std::uint32_t>(fields + 16)});
    at += summarySize(entries.back());
  }
  if (entries.size() != count) return std::nullopt;
  return entries;
}

}  // namespace

// Inverting on entry undoes the inversion on exit, so a sum continued over pieces equals the sum
// over the joined bytes.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  crc = ~crc;
  for (const std::uint8_t byte : bytes) crc = CrcTable[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::size_t summarySize(const SummaryEntry& entry) { return 2 + entry.name.size() + 8 + 8 + 4; }

// The summary is built first because its length and check go into the fixed part. It must fit
// LongestSummary, 4064 bytes: 47 entries with 64-letter names (86 bytes each) do.
std::array<std::uint8_t, HeaderSize> encodeHeader(const Header& header) {
  std::vector<std::uint8_t> summary;
  if (header.summarised) {
    for (const SummaryEntry& entry : header.summary) {
      summary.push_back(static_cast<std::uint8_t>(entry.kind));
      summary.push_back(static_cast<std::uint8_t>(entry.name.size()));
      summary.insert(summary.end(), entry.name.begin(), entry.name.end());
      putLittleEndian(summary, entry.offset);
      putLittleEndian(summary, entry.length);
      putLittleEndian(summary, entry.keptCheck);
    }
  }
  std::vector<std::uint8_t> bytes(Mark.begin(), Mark.end());
  bytes.push_back(Version);
  bytes.push_back(static_cast<std::uint8_t>(header.state));
  bytes.push_back(header.summarised ? 1 : 0);
  putLittleEndian(bytes, static_cast<std::uint16_t>(summary.size()));
  putLittleEndian(bytes, header.records);
  bytes.insert(bytes.end(), header.salt.begin(), header.salt.end());
  // Fills offsets 24 to 27, so that the check lands at HeaderChecked.
  bytes.insert(bytes.end(), 4, 0);
  putLittleEndian(bytes, headerCheck(bytes, summary));
  std::array<std::uint8_t, HeaderSize> encoded{};
  std::copy(bytes.begin(), bytes.end(), encoded.begin());
  std::copy(summary.begin(), summary.end(), encoded.begin() + HeaderFixed);
  return encoded;
}

// `header` is meaningful only when the answer is Journal: a summary that fails to decode is found
// after other fields are set.
HeaderKind classifyHeader(std::span<const std::uint8_t> first, Header& header) {
  const std::span<const std::uint8_t> fixed = first.first(std::min(first.size(), HeaderFixed));
  // Also true for an empty file, as no byte differs from zero.
  if (std::ranges::all_of(fixed, [](std::uint8_t byte) { return byte == 0; })) return HeaderKind::NeverDurable;
  if (first.size() <= Mark.size() || !std::equal(Mark.begin(), Mark.end(), first.begin())) return HeaderKind::Foreign;
  // Tested before the size and the check, since another version need not share this layout.
  if (first[Mark.size()] != Version) return HeaderKind::OtherVersion;
  if (first.size() < HeaderSize) return HeaderKind::Damaged;
  const std::uint8_t state = first[Mark.size() + 1];
  const std::uint8_t summarised = first[Mark.size() + 2];
  const std::size_t summaryLength = getLittleEndian<std::uint16_t>(&first[SummaryLengthAt]);
  // Bounding the length first keeps the subspan below within the 4096 bytes.
  if (summaryLength > LongestSummary || (summarised == 0 && summaryLength != 0) || summarised > 1) {
    return HeaderKind::Damaged;
  }
  const std::span<const std::uint8_t> summary = first.subspan(HeaderFixed, summaryLength);
  if (getLittleEndian<std::uint32_t>(&first[HeaderChecked]) != headerCheck(fixed, summary) ||
      (state != static_cast<std::uint8_t>(State::Live) && state != static_cast<std::uint8_t>(State::Ended))) {
    return HeaderKind::Damaged;
  }
  header.state = static_cast<State>(state);
  header.records = getLittleEndian<std::uint32_t>(&first[RecordsAt]);
  std::copy_n(first.begin() + SaltAt, header.salt.size(), header.salt.begin());
  header.summarised = summarised == 1;
  header.summary.clear();
  if (header.summarised) {
    std::optional<std::vector<SummaryEntry>> entries = decodeSummary(summary, header.records);
    if (!entries) return HeaderKind::Damaged;
    header.summary = std::move(*entries);
  }
  return HeaderKind::Journal;
}

std::array<std::uint8_t, RecordHead> encodeRecordHead(const RecordHeadFields& fields) {
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>(fields.kind));
  bytes.push_back(fields.nameLength);
  putLittleEndian(bytes, fields.number);
  putLittleEndian(bytes, fields.offset);
  putLittleEndian(bytes, fields.length);
  std::array<std::uint8_t, RecordHead> head{};
  std::copy(bytes.begin(), bytes.end(), head.begin());
  return head;
}

// Checks only kind and name length; number, offset and length come back as stored, for the caller
// to judge.
std::optional<RecordHeadFields> decodeRecordHead(std::span<const std::uint8_t, RecordHead> head) {
  const auto kind = static_cast<Kind>(head[0]);
  if ((kind != Kind::Size && kind != Kind::Bytes && kind != Kind::Absent) || head[1] == 0 || head[1] > LongestName) {
    return std::nullopt;
  }
  return RecordHeadFields{.kind = kind,
                          .nameLength = head[1],
                          .number = getLittleEndian<std::uint32_t>(&head[2]),
                          .offset = getLittleEndian<std::uint64_t>(&head[6]),
                          .length = getLittleEndian<std::uint64_t>(&head[14])};
}

RecordCheck::RecordCheck(const Salt& salt) : crc_(crc32(0, salt)) {}

void RecordCheck::add(std::span<const std::uint8_t> bytes) { crc_ = crc32(crc_, bytes); }

}  // namespace kornix::console::journal
