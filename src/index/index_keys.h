#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "catalog/catalog_record.h"

namespace kornix::index {

// The field whose whole width (`IndexSet::KeyLength` characters), as stored, is the key of an entry in member k
// (1 TITLE, 2 STAR(s), 3 DIRECTOR) of the index set.
catalog::Field keyField(int member);
// Member k's name as both programs show it: the default label of its key field (TITLE, STAR(s), DIRECTOR).
constexpr std::string_view memberName(int member) {
  constexpr std::string_view Names[] = {"TITLE", "STAR(s)", "DIRECTOR"};
  if (member < 1 || member > 3) throw std::out_of_range("the index set has members 1 to 3");
  return Names[member - 1];
}
// The key expression that member k's file holds in its header (TITLE, STARS, DIRECTOR).
constexpr std::string_view keyExpression(int member) {
  constexpr std::string_view Expressions[] = {"TITLE", "STARS", "DIRECTOR"};
  if (member < 1 || member > 3) throw std::out_of_range("the index set has members 1 to 3");
  return Expressions[member - 1];
}

// An entirely blank field is never added as a key.
bool isBlankKey(std::string_view key);

// The keys of an entry in members 1, 2 and 3: its key fields' bytes as its DAT record holds them, whole width.
// Valid as long as the record's bytes are.
std::array<std::string_view, 3> keysOfRecord(std::span<const std::uint8_t> dat);
// The same, kept.
std::array<std::string, 3> keysOf(const catalog::CatalogRecord& record);

}  // namespace kornix::index
