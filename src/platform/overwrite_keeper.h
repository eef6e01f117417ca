#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kornix::platform {

// Where a file keeps what its writes overwrite while a change of several files is under way, so that the change
// can be put back whole if it is cut off: the catalogue's rollback journal. The files that write call it; what
// keeps the bytes, and when they are made durable, is the keeper's own business.
class OverwriteKeeper {
 public:
  virtual ~OverwriteKeeper() = default;
  // The size `file` has before the change; the first size kept for a file counts.
  virtual void keepSize(const std::string& file, std::uint64_t size) = 0;
  // The bytes at `offset` of `file` before the change (a size must have been kept for it first).
  virtual void keepBytes(const std::string& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace kornix::platform
