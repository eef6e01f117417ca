#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/journal_format.h"

namespace kornix::testing {

// A journal written byte by byte as the program lays one out, to hold what no journal of the program holds.
struct HandMadeRecord {
  store::journal::Kind kind;
  std::string name;
  std::uint64_t offset;  // the size, for a size record
  std::string data;
  std::optional<std::uint64_t> length;  // the length the record claims, when not that of `data`
  std::optional<store::journal::Salt> salt;    // another journal's, when not the journal's own
  std::optional<std::uint32_t> number;  // when not its place
};

inline constexpr store::journal::Salt HandMadeSalt{7, 1, 8, 2, 8, 1, 8, 3};

inline std::string handMadeJournal(const std::vector<HandMadeRecord>& records, std::uint32_t counted,
                                   store::journal::State state = store::journal::State::Live) {
  const auto header = store::journal::encodeHeader(
      {.state = state, .records = counted, .salt = HandMadeSalt, .writtenWithRecords = false, .summary = {}});
  std::string bytes(header.begin(), header.end());
  for (std::uint32_t n = 0; n < records.size(); ++n) {
    const HandMadeRecord& record = records[n];
    const auto head = store::journal::encodeRecordHead({.kind = record.kind,
                                                 .nameLength = static_cast<std::uint8_t>(record.name.size()),
                                                 .number = record.number.value_or(n),
                                                 .offset = record.offset,
                                                 .length = record.length.value_or(record.data.size())});
    std::vector<std::uint8_t> out(head.begin(), head.end());
    out.insert(out.end(), record.name.begin(), record.name.end());
    store::journal::RecordCheck check(record.salt.value_or(HandMadeSalt));
    check.add(out);
    store::journal::putLittleEndian(out, check.value());
    out.insert(out.end(), record.data.begin(), record.data.end());
    store::journal::RecordCheck whole(record.salt.value_or(HandMadeSalt));
    whole.add(out);
    store::journal::putLittleEndian(out, whole.value());
    bytes.append(out.begin(), out.end());
  }
  return bytes;
}

}  // namespace kornix::testing
