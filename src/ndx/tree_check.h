#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kornix::ndx {

// One entry of an index: its key bytes and record number.
struct IndexEntry {
  std::string key;
  std::int32_t record = 0;
  bool operator==(const IndexEntry&) const = default;
};

// What reading an index file page by page, without the engine, found: every rule of a well-formed dBASE III
// tree it breaks (file size and header; key counts of leaves 1 to keys per page and of interior pages 1 to keys
// per page - 1; children inside the file and each reached once; leaves at one depth; keys in order; separators
// equal to the largest key of their subtree; record field 0 in interior entries), one line each.
struct TreeCheck {
  std::vector<std::string> problems;
  std::vector<IndexEntry> entries;  // in index order, unless they were handed to a visitor
  int height = 0;
  int keyLength = 0;
  int keyType = 0;

  bool sound() const { return problems.empty(); }
};

// Checks the index file and keeps its entries in `entries`.
TreeCheck checkTree(const std::filesystem::path& index);

// Checks the index file and hands each entry, in index order, to `visit` instead of keeping it (for indexes of
// millions of keys).
using EntryVisitor = std::function<void(std::string_view key, std::int32_t record)>;
TreeCheck checkTree(const std::filesystem::path& index, const EntryVisitor& visit);

}  // namespace kornix::ndx
