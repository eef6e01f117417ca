#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "support/temporary_directory.h"

namespace kornix::catalog::testing {

// A directory of its own for one test, mapped as drive B:, removed with everything in it at the end.
class CatalogDirectory : public kornix::testing::TemporaryDirectory {
 public:
  CatalogDirectory() { drives_.map('B', path().string()); }

  const platform::DriveMap& drives() const { return drives_; }

  // `length` bytes at `offset` of record `number` (from 1) of a file of `recordLength`-byte records.
  std::vector<std::uint8_t> recordBytes(const std::string& name, std::size_t recordLength, std::uint32_t number,
                                        std::size_t offset, std::size_t length) const {
    const std::vector<std::uint8_t> all = read(name);
    const std::size_t start = (number - 1) * recordLength + offset;
    if (start + length > all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(start),
            all.begin() + static_cast<std::ptrdiff_t>(start + length)};
  }

 private:
  platform::DriveMap drives_;
};

inline std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace kornix::catalog::testing
