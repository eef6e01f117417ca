#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "console/dos_path.h"

namespace kornix::catalog::testing {

// A directory of its own for one test, mapped as drive B:, removed with everything in it at the end.
class CatalogDirectory {
 public:
  CatalogDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kornix-catalog-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
    drives_.map('B', path_.string());
  }
  CatalogDirectory(const CatalogDirectory&) = delete;
  CatalogDirectory& operator=(const CatalogDirectory&) = delete;
  ~CatalogDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const console::DriveMap& drives() const { return drives_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

  std::vector<std::uint8_t> bytes(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // `length` bytes at `offset` of record `number` (from 1) of a file of `recordLength`-byte records.
  std::vector<std::uint8_t> recordBytes(const std::string& name, std::size_t recordLength, std::uint32_t number,
                                        std::size_t offset, std::size_t length) const {
    const std::vector<std::uint8_t> all = bytes(name);
    const std::size_t start = (number - 1) * recordLength + offset;
    if (start + length > all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(start),
            all.begin() + static_cast<std::ptrdiff_t>(start + length)};
  }

 private:
  std::filesystem::path path_;
  console::DriveMap drives_;
};

inline std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace kornix::catalog::testing
