/*
 * Judges page 0 of an index file and builds or updates such pages. decodeHeader tries the dBASE
 * III layout first and falls back to dBASE II; a page that passes neither keeps the kind Damaged
 * that DecodedHeader starts with. The fields are filled in before they are judged, so a caller
 * must look at the kind before it uses header or geometry. encodeHeader sets the fixed fields and
 * leaves root and page count to updateHeader.
 */
#include "ndx/header_codec.h"

#include <algorithm>
#include <cstring>

namespace kornix::ndx {
namespace {

constexpr int ExpressionOffset = 24;
constexpr int Dbase2ExpressionOffset = 10;
constexpr int Dbase2ExpressionLength = 100;

bool isPrintable(std::uint8_t c) { return c >= 0x20 && c < 0x7F; }

// dBASE II: 16-bit root at 2 and next free node at 4, the expression from byte 10.
bool looksLikeDbase2(const Page& page) {
  const std::uint16_t root = loadU16(&page[2]);
  const std::uint16_t next = loadU16(&page[4]);
  // Only a first sieve: the sizes that decide whether nodes can be read are checked in
  // decodeDbase2.
  return loadU16(&page[0]) == 0 && root >= 1 && root < next && page[6] >= 1 && page[6] <= MaxKeyLength &&
         isPrintable(page[10]);
}

// Without a NUL in the first `longest` bytes the text is all of them, so the search never leaves
// the field.
std::string expressionAt(const Page& page, int offset, int longest) {
  const auto* begin = reinterpret_cast<const char*>(&page[static_cast<std::size_t>(offset)]);
  const auto* end = static_cast<const char*>(std::memchr(begin, 0, static_cast<std::size_t>(longest)));
  return std::string(begin, end ? end : begin + longest);
}

// dBASE II: bytes 6, 7, 8 and 9 give the key length, the bytes of an entry, the keys per node and the key
// type; a node is a 1-byte count, then entries of a 2-byte child page, a 2-byte record number and the key.
// Only character keys: the numeric keys of that layout are no IEEE doubles.
DecodedHeader decodeDbase2(const Page& page, std::uint64_t fileSize) {
  DecodedHeader decoded;
  IndexHeader& header = decoded.header;
  header.rootPage = loadU16(&page[2]);
  header.totalPages = loadU16(&page[4]);
  header.keyLength = page[6];
  header.keysPerPage = page[8];
  header.keyType = page[9] == 0 ? 0 : NumericKeyType;
  header.expression = expressionAt(page, Dbase2ExpressionOffset, Dbase2ExpressionLength);
  decoded.geometry = {header.keyLength, page[7], header.keysPerPage, header.keyType, NodeFormat::Dbase2};
  const Geometry& geometry = decoded.geometry;
  // An entry must hold the key and two 2-byte numbers, and a full node its count byte, its entries
  // and the last child page. With entries of 14 bytes, 36 keys take 1 + 504 + 2 = 507 bytes and
  // fit, while 37 take 521 and do not.
  const bool sound = header.keyType == 0 && std::uint64_t{header.totalPages} * PageSize <= fileSize &&
                     geometry.groupLength >= header.keyLength + 2 * geometry.numberWidth() &&
                     header.keysPerPage >= 2 &&
                     geometry.countWidth() + header.keysPerPage * geometry.groupLength + geometry.numberWidth() <=
                         PageSize;
  if (sound) decoded.kind = HeaderKind::Dbase2;
  return decoded;
}

}  // namespace

DecodedHeader decodeHeader(const Page& page, std::uint64_t fileSize) {
  DecodedHeader decoded;
  IndexHeader& header = decoded.header;
  header.rootPage = loadU32(&page[0]);
  header.totalPages = loadU32(&page[4]);
  header.keyLength = loadU16(&page[12]);
  header.keysPerPage = loadU16(&page[14]);
  header.keyType = loadU16(&page[16]);
  header.unique = page[23] != 0;
  header.expression = expressionAt(page, ExpressionOffset, PageSize - ExpressionOffset);
  Geometry& geometry = decoded.geometry;
  geometry = {header.keyLength, loadU16(&page[18]), header.keysPerPage, header.keyType, NodeFormat::Dbase3};

  // The product is taken in 64 bits: 8388608 pages of 512 bytes are 2^32, which would wrap to 0 in
  // 32 bits and fit a file of any size.
  const bool pagesFit = header.rootPage >= 1 && header.rootPage < header.totalPages &&
                        std::uint64_t{header.totalPages} * PageSize <= fileSize;
  const bool keysFit = header.keyLength >= 1 && header.keyLength <= MaxKeyLength &&
                       (header.keyType == 0 || (header.keyType == NumericKeyType && header.keyLength == 8)) &&
                       geometry.groupLength == groupLengthFor(header.keyLength) && header.keysPerPage >= 1 &&
                       4 + header.keysPerPage * geometry.groupLength + 4 <= PageSize;
  if (pagesFit && keysFit) {
    decoded.kind = HeaderKind::Dbase3;
    return decoded;
  }
  if (looksLikeDbase2(page)) return decodeDbase2(page, fileSize);
  return decoded;
}

Page encodeHeader(const IndexLayout& layout, std::uint32_t rootPage, std::uint32_t totalPages) {
  Page page{};
  const int group = groupLengthFor(layout.keyLength);
  storeU16(&page[12], static_cast<std::uint16_t>(layout.keyLength));
  storeU16(&page[14], static_cast<std::uint16_t>(keysPerPageFor(group)));
  storeU16(&page[16], static_cast<std::uint16_t>(layout.keyType));
  storeU16(&page[18], static_cast<std::uint16_t>(group));
  page[23] = layout.unique ? 1 : 0;
  // At most 487 bytes are copied, so the zeroed page keeps a NUL behind the text for expressionAt
  // to stop at.
  const std::size_t length = std::min(layout.expression.size(), std::size_t{PageSize - ExpressionOffset - 1});
  std::memcpy(&page[ExpressionOffset], layout.expression.data(), length);
  updateHeader(page, rootPage, totalPages);
  return page;
}

void updateHeader(Page& page, std::uint32_t rootPage, std::uint32_t totalPages, NodeFormat format) {
  // The 4-byte stores below would run over byte 6, where this layout keeps the key length.
  if (format == NodeFormat::Dbase2) {
    storeU16(&page[2], static_cast<std::uint16_t>(rootPage));
    storeU16(&page[4], static_cast<std::uint16_t>(totalPages));
    return;
  }
  storeU32(&page[0], rootPage);
  storeU32(&page[4], totalPages);
  storeU32(&page[8], 0);
}

}  // namespace kornix::ndx
