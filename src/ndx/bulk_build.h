#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kornix::ndx {

struct IndexLayout {
  int keyLength = 40;
  int keyType = 0;  // 0 character, 1 numeric
  bool unique = false;
  std::string expression;  // stored in the header, e.g. "TITLE"
};

// Writes a complete index file from entries handed over in index order (keys ascending; equal keys in the order
// they are to stand), in time linear in their number and memory bounded by the tree's height. The file is
// written at `path` (created or replaced); the caller renames it into place. Failures answer with the statuses
// of index_engine.h: 125 for a key of the wrong length, 2, 3, 5 or another system code for the file.
class BulkBuilder {
 public:
  BulkBuilder(std::string path, IndexLayout layout);
  // The same into a file the caller has opened for writing (and keeps: the builder never closes it).
  BulkBuilder(int fd, IndexLayout layout);
  ~BulkBuilder();
  BulkBuilder(const BulkBuilder&) = delete;
  BulkBuilder& operator=(const BulkBuilder&) = delete;

  int add(std::string_view key, std::int32_t record);
  // Writes the rest and the header and closes the file.
  int finish();

 private:
  BulkBuilder(IndexLayout layout, int fd, bool ownsFile);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kornix::ndx
