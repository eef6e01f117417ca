#pragma once

#include <cstddef>
#include <cstdint>

namespace kornix::ndx {

inline constexpr int PageSize = 512;
inline constexpr int MaxKeyLength = 100;
inline constexpr int NumericKeyType = 1;

// The two layouts of node pages: dBASE III keeps a 4-byte key count and 4-byte page and record numbers,
// dBASE II a 1-byte count and 2-byte page and record numbers.
enum class NodeFormat { Dbase3, Dbase2 };

// How entries are laid out in the node pages of one index.
struct Geometry {
  int keyLength = 0;
  int groupLength = 0;  // bytes per entry: child page, record number, key, padding
  int keysPerPage = 0;
  int keyType = 0;
  NodeFormat format = NodeFormat::Dbase3;

  int countWidth() const { return format == NodeFormat::Dbase3 ? 4 : 1; }
  // Width of a page number and of a record number.
  int numberWidth() const { return format == NodeFormat::Dbase3 ? 4 : 2; }
  std::uint32_t largestNumber() const { return format == NodeFormat::Dbase3 ? 0xFFFFFFFFu : 0xFFFFu; }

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

// Little-endian numbers of 1, 2 or 4 bytes.
inline std::uint32_t loadNumber(const std::uint8_t* p, int width) {
  return width == 4 ? loadU32(p) : width == 2 ? loadU16(p) : p[0];
}
inline void storeNumber(std::uint8_t* p, int width, std::uint32_t v) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace kornix::ndx
