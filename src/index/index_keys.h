#pragma once

#include <string_view>

#include "catalog/catalog_record.h"

namespace kornix::index {

// The field whose whole 40 characters, as stored, are the key of an entry in member k (1 TITLE, 2 STAR(s),
// 3 DIRECTOR) of the index set.
catalog::Field keyField(int member);

// An entirely blank field is never added as a key.
bool isBlankKey(std::string_view key);

}  // namespace kornix::index
