/*
 * Looks names up by a linear scan that ignores letter case; the first match wins.
 */
#include "store/journalled_files.h"

#include <algorithm>
#include <cctype>

namespace kornix::store {
namespace {

bool sameRegardlessOfCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // toupper() is undefined for a negative char other than EOF, hence the casts.
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

const JournalledFile* JournalledFiles::find(std::string_view name) const {
  const auto found =
      std::ranges::find_if(files, [&](const JournalledFile& file) { return sameRegardlessOfCase(file.name, name); });
  // The pointer is into `files`, so it can dangle once that vector changes.
  return found == files.end() ? nullptr : &*found;
}

}  // namespace kornix::store
