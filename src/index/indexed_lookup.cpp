/*
 * Picks the one index member that serves a search and tests candidate records against the same cut
 * text, so index and record are compared on equal terms.
 */
#include "index/indexed_lookup.h"

#include <stdexcept>

#include "index/index_keys.h"

namespace kornix::index {

std::size_t indexKeyLength(int member) {
  switch (member) {
    case 1: return 25;
    case 2: return 15;
    case 3: return 8;
    default: throw std::out_of_range("the index set has members 1 to 3");
  }
}

std::string cutToIndexKey(std::string_view text, int member) {
  return std::string(text.substr(0, indexKeyLength(member)));
}

std::optional<IndexedLookup> chooseIndexedLookup(const std::array<KeyCriterion, 3>& byMember) {
  for (const int member : {2, 3, 1}) {
    const KeyCriterion& criterion = byMember[static_cast<std::size_t>(member - 1)];
    // With TITLE and DIRECTOR both active, member 3 is chosen and its text is cut to 8 characters.
    if (criterion.active) return IndexedLookup{member, cutToIndexKey(criterion.text, member)};
  }
  return std::nullopt;
}

bool keyFieldHolds(std::span<const std::uint8_t> datRecord, int member, std::string_view searchKey) {
  const catalog::FieldLocation& location = catalog::fieldLocation(keyField(member));
  // There is no bounds check: datRecord must reach at least offset + width.
  const std::string_view field(reinterpret_cast<const char*>(datRecord.data()) + location.offset, location.width);
  return field.find(searchKey) != std::string_view::npos;
}

}  // namespace kornix::index
