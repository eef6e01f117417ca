#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ndx/index_engine.h"

namespace kornix::testing {

using IndexEntries = std::vector<std::pair<std::string, std::int32_t>>;

// The keys and record numbers of the index `name` (the engine adds ".NDX") in `directory`, in index order, read
// with the engine; nothing when the index does not open.
inline IndexEntries indexEntries(const std::filesystem::path& directory, const std::string& name) {
  ndx::IndexEngine engine([directory](const std::string& file, std::string& path) {
    path = (directory / file).string();
    return ndx::status::Ok;
  });
  IndexEntries entries;
  int handle = 0;
  if (engine.open(name, handle) != ndx::status::Ok) return entries;
  std::string key;
  std::int32_t record = 0;
  for (int mode = ndx::stepmode::First; engine.step(handle, key, record, mode) == ndx::status::Ok;
       mode = ndx::stepmode::Next) {
    entries.emplace_back(key, record);
  }
  engine.close(handle);
  return entries;
}

}  // namespace kornix::testing
