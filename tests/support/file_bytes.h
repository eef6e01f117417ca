/*
 * Reads and writes whole files as strings of raw bytes; a file that cannot be opened for reading
 * comes back as an empty string.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/temporary_directory.h"

namespace kornix::testing {

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace kornix::testing
