#include "console/journal_format.h"

#include <algorithm>

namespace kornix::console::journal {
namespace {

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

// CRC-32 (as zlib's), carried on over pieces: start with 0.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  crc = ~crc;
  for (const std::uint8_t byte : bytes) crc = CrcTable[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return ~crc;
}

constexpr std::size_t HeaderChecked = HeaderSize - CheckBytes;

}  // namespace

std::array<std::uint8_t, HeaderSize> encodeHeader(const Header& header) {
  std::vector<std::uint8_t> bytes(Mark.begin(), Mark.end());
  bytes.push_back(Version);
  bytes.push_back(static_cast<std::uint8_t>(header.state));
  bytes.insert(bytes.end(), 3, 0);
  putLittleEndian(bytes, header.records);
  bytes.insert(bytes.end(), header.salt.begin(), header.salt.end());
  bytes.insert(bytes.end(), 4, 0);
  putLittleEndian(bytes, crc32(0, bytes));
  std::array<std::uint8_t, HeaderSize> encoded{};
  std::copy(bytes.begin(), bytes.end(), encoded.begin());
  return encoded;
}

HeaderKind classifyHeader(std::span<const std::uint8_t> first, Header& header) {
  if (std::ranges::all_of(first, [](std::uint8_t byte) { return byte == 0; })) return HeaderKind::NeverDurable;
  if (first.size() < HeaderSize || !std::equal(Mark.begin(), Mark.end(), first.begin())) return HeaderKind::Foreign;
  if (first[Mark.size()] != Version) return HeaderKind::OtherVersion;
  const std::uint8_t state = first[Mark.size() + 1];
  if (getLittleEndian<std::uint32_t>(&first[HeaderChecked]) != crc32(0, first.first(HeaderChecked)) ||
      (state != static_cast<std::uint8_t>(State::Live) && state != static_cast<std::uint8_t>(State::Ended))) {
    return HeaderKind::Damaged;
  }
  header.state = static_cast<State>(state);
  header.records = getLittleEndian<std::uint32_t>(&first[12]);
  std::copy_n(first.begin() + 16, header.salt.size(), header.salt.begin());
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

std::optional<RecordHeadFields> decodeRecordHead(std::span<const std::uint8_t, RecordHead> head) {
  const auto kind = static_cast<Kind>(head[0]);
  if ((kind != Kind::Size && kind != Kind::Bytes && kind != Kind::Absent && kind != Kind::Original) || head[1] == 0 ||
      head[1] > LongestName) {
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
