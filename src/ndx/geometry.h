#pragma once

#include <cstddef>
#include <cstdint>

namespace kornix::ndx {

inline constexpr int PageSize = 512;
inline constexpr int MaxKeyLength = 100;
inline constexpr int NumericKeyType = 1;

// How entries are laid out in the node pages of one index.
struct Geometry {
  int keyLength = 0;
  int groupLength = 0;  // bytes per entry: child page, record number, key, padding
  int keysPerPage = 0;
  int keyType = 0;

  // Interior pages keep one key fewer than a full leaf, which every known writer accepts; a page must still
  // hold two keys so that splitting it leaves a key on each side.
  int maxInteriorKeys() const { return keysPerPage - 1 > 2 ? keysPerPage - 1 : 2; }
};

constexpr int groupLengthFor(int keyLength) { return (keyLength + 8 + 3) / 4 * 4; }
constexpr int keysPerPageFor(int groupLength) { return (PageSize - 8) / groupLength; }

inline std::uint32_t loadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
inline std::uint16_t loadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline void storeU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void storeU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace kornix::ndx
