/*
 * Builds the name in one pass and measures it last, so 124 letters without a dot fail: ".NDX"
 * makes them 128.
 */
#include "ndx/index_name.h"

namespace kornix::ndx {

bool normaliseIndexName(std::string_view typed, std::string& name) {
  name.clear();
  for (const char c : typed) {
    if (c == ' ') continue;
    if (c == '\0') return false;
    name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (name.empty()) return false;
  if (name.find('.') == std::string::npos) name += ".NDX";
  return name.size() <= MaxIndexNameLength;
}

}  // namespace kornix::ndx
