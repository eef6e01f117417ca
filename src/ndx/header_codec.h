#pragma once

#include <cstdint>

#include "ndx/bulk_build.h"
#include "ndx/geometry.h"
#include "ndx/index_engine.h"
#include "ndx/page_file.h"

namespace kornix::ndx {

enum class HeaderKind {
  Dbase3,   // a dBASE III index
  Dbase2,   // the older dBASE II layout with 16-bit page and record numbers
  Damaged,  // neither
};

struct DecodedHeader {
  HeaderKind kind = HeaderKind::Damaged;
  IndexHeader header;
  Geometry geometry;
};

// Judges page 0 of a file of `fileSize` bytes.
DecodedHeader decodeHeader(const Page& page, std::uint64_t fileSize);

// A header page for a new index.
Page encodeHeader(const IndexLayout& layout, std::uint32_t rootPage, std::uint32_t totalPages);

// Sets the root and page count of a header page in the file's layout; in a dBASE III header bytes 8-11 (a key
// count in some writers) are written as 0.
void updateHeader(Page& page, std::uint32_t rootPage, std::uint32_t totalPages,
                  NodeFormat format = NodeFormat::Dbase3);

}  // namespace kornix::ndx
