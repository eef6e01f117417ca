/*
 * Says which field gives each index member its key, and when a key counts as blank.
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

bool isBlankKey(std::string_view key) {
  // Zero bytes count as blanks, and an empty key is blank too.
  return std::all_of(key.begin(), key.end(), [](char c) { return c == ' ' || c == '\0'; });
}

}  // namespace kornix::index
