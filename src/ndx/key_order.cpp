/*
 * Orders a stored key against a search probe, by value for numbers and bytewise for characters,
 * where a probe also equals any longer key it begins.
 */
#include "ndx/key_order.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kornix::ndx {
namespace {

double numberOf(std::string_view bytes) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(bits);
}

}  // namespace

int KeyOrder::compare(std::string_view key, std::string_view probe) const {
  if (numeric_) {
    const double a = numberOf(key);
    const double b = numberOf(probe);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  const std::size_t length = std::min(key.size(), probe.size());
  const int bytes = length == 0 ? 0 : std::memcmp(key.data(), probe.data(), length);
  // The key's length counts only when it is the shorter: "AB" against "ABC" gives -1, "ABC"
  // against "AB" gives 0.
  if (bytes != 0 || key.size() >= probe.size()) return bytes;
  return -1;
}

}  // namespace kornix::ndx
