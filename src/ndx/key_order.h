#pragma once

#include <string_view>

#include "ndx/geometry.h"

namespace kornix::ndx {

// The order of keys in one index: character keys as unsigned bytes, numeric keys as little-endian doubles.
class KeyOrder {
 public:
  explicit KeyOrder(int keyType) : numeric_(keyType == NumericKeyType) {}

  // <0, 0, >0 as `key` sorts before, with or after `probe`. Character keys compare over the probe's length only
  // (a prefix); numeric keys compare as whole numbers, so a numeric probe has the full key length.
  int compare(std::string_view key, std::string_view probe) const;

 private:
  bool numeric_;
};

}  // namespace kornix::ndx
