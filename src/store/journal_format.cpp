/*
 * Turns a journal's header, summary and record heads into bytes and back, with the CRC-32 that
 * guards them. encodeHeader() lays out the fixed part, has encodeSummary() pack the entries and
 * seals both with one check. classifyHeader() goes the other way: it tests mark, version, lengths
 * and check in that order, and only then decodes the summary. Record heads carry no check of their
 * own here; a RecordCheck is run over their bytes by the caller.
 */
#include "store/journal_format.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace kornix::store::journal {
namespace {

// Works out the effect of each byte value on a reflected CRC-32, so that crc32() needs one lookup
// per byte. For n = 128, seven plain shifts leave 1 and the eighth step gives 0xEDB88320.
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

// 28: both the number of fixed bytes the check covers and the offset at which it is stored.
constexpr std::size_t HeaderChecked = HeaderSize - CheckBytes;
// These offsets follow the order in which encodeHeader() appends: 7 mark bytes, version, state and
// flag end at 10, the 2-byte length at 12, the 4-byte count at 16. A change there must be made
// here too.
constexpr std::size_t SummaryLengthAt = 10;
constexpr std::size_t RecordsAt = 12;
constexpr std::size_t SaltAt = 16;
// The name count is stored in one byte, so 255 is the most it can tell.
constexpr std::size_t MostNames = 255;

// Carries one CRC over both parts, so a header is never accepted with a summary from another
// write. An empty summary leaves the first part's value unchanged. `fixed` must hold at least 28
// bytes.
std::uint32_t headerCheck(std::span<const std::uint8_t> fixed, std::span<const std::uint8_t> summary) {
  return crc32(crc32(0, fixed.first(HeaderChecked)), summary);
}

bool isKind(std::uint8_t kind) {
  return kind == static_cast<std::uint8_t>(Kind::Size) || kind == static_cast<std::uint8_t>(Kind::Bytes) ||
         kind == static_cast<std::uint8_t>(Kind::Absent) || kind == static_cast<std::uint8_t>(Kind::Original);
}

// Reads a summary front to back: nothing once it runs short.
class SummaryReader {
 public:
  explicit SummaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The readers below check nothing themselves: has() must come before each of them. That keeps
  // at_ within the bytes, so the subtraction cannot wrap.
  bool has(std::size_t count) const { return bytes_.size() - at_ >= count; }
  bool atEnd() const { return at_ == bytes_.size(); }
  std::uint8_t byte() { return bytes_[at_++]; }
  template <typename Integer>
  Integer integer() {
    const Integer value = getLittleEndian<Integer>(&bytes_[at_]);
    at_ += sizeof(Integer);
    return value;
  }
  std::string text(std::size_t length) {
    std::string value(reinterpret_cast<const char*>(&bytes_[at_]), length);
    at_ += length;
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// The entries of a summary of at most `count` records that fills `bytes` exactly; nothing when it does not.
std::optional<std::vector<SummaryEntry>> decodeSummary(std::span<const std::uint8_t> bytes, std::uint32_t count) {
  SummaryReader in(bytes);
  if (!in.has(1)) return std::nullopt;
  std::vector<std::string> names(in.byte());
  for (std::string& name : names) {
    if (!in.has(1)) return std::nullopt;
    const std::size_t length = in.byte();
    if (length == 0 || length > LongestName || !in.has(length)) return std::nullopt;
    name = in.text(length);
  }
  std::vector<SummaryEntry> entries;
  while (!in.atEnd()) {
    if (!in.has(2)) return std::nullopt;
    const std::uint8_t kind = in.byte();
    const std::size_t name = in.byte();
    // Checked before the cast and the lookup: the kind must be a known one and the number must lie
    // within the names just read.
    if (!isKind(kind) || name >= names.size()) return std::nullopt;
    SummaryEntry entry{.kind = static_cast<Kind>(kind), .name = names[name], .offset = 0, .length = 0, .keptCheck = 0};
    if (entry.kind == Kind::Size) {
      if (!in.has(8)) return std::nullopt;
      entry.offset = in.integer<std::uint64_t>();
    } else if (entry.kind == Kind::Bytes) {
      // 8 bytes of offset, 4 of length and 4 of check.
      if (!in.has(16)) return std::nullopt;
      entry.offset = in.integer<std::uint64_t>();
      entry.length = in.integer<std::uint32_t>();
      entry.keptCheck = in.integer<std::uint32_t>();
    }
    entries.push_back(std::move(entry));
  }
  // Fewer entries than `count` are fine, as later records describe themselves; more would
  // contradict the header.
  if (entries.size() > count) return std::nullopt;
  return entries;
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  // Inverting on entry undoes the inversion of the previous call's result, so crc32(crc32(0, a),
  // b) equals the CRC of a followed by b.
  crc = ~crc;
  for (const std::uint8_t byte : bytes) crc = CrcTable[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::optional<std::vector<std::uint8_t>> encodeSummary(const std::vector<SummaryEntry>& entries) {
  std::vector<std::string> names;
  std::vector<std::uint8_t> records;
  for (const SummaryEntry& entry : entries) {
    // The summary has only 4 bytes for a length, and decodeSummary() refuses an empty or overlong
    // name.
    if (entry.length > std::numeric_limits<std::uint32_t>::max() || entry.name.empty() ||
        entry.name.size() > LongestName) {
      return std::nullopt;
    }
    // Each distinct name is stored once and records refer to it by position: records of X, X, Y
    // give the names X, Y and the numbers 0, 0, 1.
    auto name = std::find(names.begin(), names.end(), entry.name);
    if (name == names.end()) {
      if (names.size() == MostNames) return std::nullopt;
      name = names.insert(names.end(), entry.name);
    }
    records.push_back(static_cast<std::uint8_t>(entry.kind));
    records.push_back(static_cast<std::uint8_t>(name - names.begin()));
    if (entry.kind == Kind::Size || entry.kind == Kind::Bytes) putLittleEndian(records, entry.offset);
    if (entry.kind == Kind::Bytes) {
      putLittleEndian(records, static_cast<std::uint32_t>(entry.length));
      putLittleEndian(records, entry.keptCheck);
    }
  }
  std::vector<std::uint8_t> summary{static_cast<std::uint8_t>(names.size())};
  for (const std::string& name : names) {
    summary.push_back(static_cast<std::uint8_t>(name.size()));
    summary.insert(summary.end(), name.begin(), name.end());
  }
  summary.insert(summary.end(), records.begin(), records.end());
  if (summary.size() > LongestSummary) return std::nullopt;
  return summary;
}

std::vector<std::uint8_t> encodeHeader(const Header& header) {
  std::vector<std::uint8_t> summary;
  // Encoding no entries would still yield one byte, a name count of 0. Skipping it gives length 0,
  // which classifyHeader() takes as no summary.
  if (!header.summary.empty()) {
    std::optional<std::vector<std::uint8_t>> encoded = encodeSummary(header.summary);
    if (!encoded) throw std::length_error("a journal's summary longer than it may be");
    summary = std::move(*encoded);
  }
  std::vector<std::uint8_t> bytes(Mark.begin(), Mark.end());
  bytes.push_back(Version);
  bytes.push_back(static_cast<std::uint8_t>(header.state));
  bytes.push_back(header.writtenWithRecords ? 1 : 0);
  putLittleEndian(bytes, static_cast<std::uint16_t>(summary.size()));
  putLittleEndian(bytes, header.records);
  bytes.insert(bytes.end(), header.salt.begin(), header.salt.end());
  bytes.insert(bytes.end(), 4, 0);
  // `bytes` holds exactly the 28 checked bytes here; the check brings it to 32, where the summary
  // starts.
  putLittleEndian(bytes, headerCheck(bytes, summary));
  bytes.insert(bytes.end(), summary.begin(), summary.end());
  return bytes;
}

HeaderKind classifyHeader(std::span<const std::uint8_t> first, Header& header) {
  const std::span<const std::uint8_t> fixed = first.first(std::min(first.size(), HeaderSize));
  // Must precede the mark test, which a zeroed header would fail as Foreign. An empty file passes
  // too, as all_of() holds for no bytes.
  if (std::ranges::all_of(fixed, [](std::uint8_t byte) { return byte == 0; })) return HeaderKind::NeverDurable;
  if (first.size() <= Mark.size() || !std::equal(Mark.begin(), Mark.end(), first.begin())) return HeaderKind::Foreign;
  const std::uint8_t version = first[Mark.size()];
  // Judged before the size and the check, since another version's header need not share this
  // layout.
  if (version != Version && version != EarlierVersion) return HeaderKind::OtherVersion;
  if (first.size() < HeaderSize) return HeaderKind::Damaged;
  const std::uint8_t state = first[Mark.size() + 1];
  const std::uint8_t withRecords = first[Mark.size() + 2];
  const std::size_t summaryLength = getLittleEndian<std::uint16_t>(&first[SummaryLengthAt]);
  // The summary must lie wholly within `first` before subspan() may cut it out. The earlier
  // version has zeros in the flag and length bytes.
  if (summaryLength > LongestSummary || withRecords > 1 || first.size() < HeaderSize + summaryLength ||
      (version == EarlierVersion && (withRecords != 0 || summaryLength != 0))) {
    return HeaderKind::Damaged;
  }
  const std::span<const std::uint8_t> summary = first.subspan(HeaderSize, summaryLength);
  if (getLittleEndian<std::uint32_t>(&first[HeaderChecked]) != headerCheck(fixed, summary) ||
      (state != static_cast<std::uint8_t>(State::Live) && state != static_cast<std::uint8_t>(State::Ended))) {
    return HeaderKind::Damaged;
  }
  // `header` is left untouched until the check has passed.
  header.state = static_cast<State>(state);
  header.records = getLittleEndian<std::uint32_t>(&first[RecordsAt]);
  std::copy_n(first.begin() + SaltAt, header.salt.size(), header.salt.begin());
  header.writtenWithRecords = withRecords == 1;
  header.summary.clear();
  header.recordsAt = HeaderSize + summaryLength;
  if (summaryLength > 0) {
    std::optional<std::vector<SummaryEntry>> entries = decodeSummary(summary, header.records);
    // Written with its records, the header must describe each of them: 3 entries for a count of 5
    // pass only without the flag.
    if (!entries || (header.writtenWithRecords && entries->size() != header.records)) return HeaderKind::Damaged;
    header.summary = std::move(*entries);
  } else if (header.writtenWithRecords) {
    return HeaderKind::Damaged;
  }
  return HeaderKind::Journal;
}

std::array<std::uint8_t, RecordHead> encodeRecordHead(const RecordHeadFields& fields) {
  // Collects 1 + 1 + 4 + 8 + 8 = 22 bytes, exactly RecordHead; the offsets in decodeRecordHead()
  // mirror this order.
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
  // Kind has a fixed underlying type, so casting an unknown byte is well defined and can be tested
  // afterwards.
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

// Pieces may be of any size, as the CRC carries over, but must come in the order they lie in the
// journal.
void RecordCheck::add(std::span<const std::uint8_t> bytes) { crc_ = crc32(crc_, bytes); }

}  // namespace kornix::store::journal
