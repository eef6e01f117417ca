/*
 * Cuts an entry's three index keys out of the bytes of its DAT record. `keyField` ties each index
 * member to a field, `keysOfRecord` views that field's full width, and `keysOf` copies the views
 * into strings that outlive the record.
 */
#include "index/index_keys.h"

#include <algorithm>
#include <stdexcept>

namespace kornix::index {

catalog::Field keyField(int member) {
  switch (member) {
    case 1: return catalog::Field::Title;
    case 2: return catalog::Field::Stars;
    case 3: return catalog::Field::Director;
    default: throw std::out_of_range("the index set has members 1 to 3");
  }
}

std::array<std::string_view, 3> keysOfRecord(std::span<const std::uint8_t> dat) {
  std::array<std::string_view, 3> keys;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const catalog::FieldLocation& field = catalog::fieldLocation(keyField(static_cast<int>(k) + 1));
    // The span's size is not consulted, so `dat` must reach to the end of each key field.
    keys[k] = std::string_view(reinterpret_cast<const char*>(dat.data()) + field.offset, field.width);
  }
  return keys;
}

std::array<std::string, 3> keysOf(const catalog::CatalogRecord& record) {
  const std::array<std::string_view, 3> views = keysOfRecord(record.part(catalog::RecordPart::Dat).bytes());
  return {std::string(views[0]), std::string(views[1]), std::string(views[2])};
}

bool isBlankKey(std::string_view key) {
  // Zero bytes count as blank, and so does an empty key.
  return std::all_of(key.begin(), key.end(), [](char c) { return c == ' ' || c == '\0'; });
}

}  // namespace kornix::index
