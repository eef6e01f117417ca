#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kornix::index {

// A criterion on one of the key fields (TITLE, STAR(s), DIRECTOR) as the search screen gave it.
struct KeyCriterion {
  std::string_view text;
  bool active = false;
};

// Where an indexed search looks: the member and the searched text, cut to the member's `IndexKeyLength`.
struct IndexedLookup {
  int member;
  std::string searchKey;
};

// `IndexKeyLength`: how much of a criterion the index is searched for: 25 characters of TITLE, 15 of STAR(s),
// 8 of DIRECTOR.
std::size_t indexKeyLength(int member);

// The criterion text as the index searches for it: cut to the member's key length.
std::string cutToIndexKey(std::string_view text, int member);

// `IndexedSearch`'s choice among the criteria of members 1, 2 and 3 (TITLE, STAR(s), DIRECTOR): the first
// active one in the order STAR(s), DIRECTOR, TITLE; nothing when none is active.
std::optional<IndexedLookup> chooseIndexedLookup(const std::array<KeyCriterion, 3>& byMember);

// `NextIndexMatch`'s test: the candidate's 40-character field (of the member's key field) holds the searched
// text anywhere.
bool keyFieldHolds(std::span<const std::uint8_t> datRecord, int member, std::string_view searchKey);

}  // namespace kornix::index
