#include "index/index_set.h"

#include "ndx/index_name.h"

namespace kornix::index {

namespace {
constexpr std::size_t ScannedPositions = 14;
constexpr const char* MemberDigits[IndexSet::Members] = {"01", "02", "03"};

// The name as the engine opens it; a name it cannot take is kept, and opening it answers 102.
std::string asOpened(const std::string& name) {
  std::string opened;
  return ndx::normaliseIndexName(name, opened) ? opened : name;
}
}  // namespace

IndexNames indexNamesFor(const std::string& dataFileName) {
  IndexNames result;
  bool driveMarker = false;
  std::size_t dot = ScannedPositions;  // position of the "." counted from 0; without one, 14
  for (std::size_t i = 0; i < ScannedPositions && i < dataFileName.size(); ++i) {
    const char c = dataFileName[i];
    if (c == ':') {
      driveMarker = true;
    } else if (c == '.') {
      dot = i;
      break;
    } else if (c >= '1' && c <= '9') {
      result.numberInName = true;
      return result;
    }
  }
  const std::size_t baseLength = driveMarker ? 10 : 8;
  std::string base = dataFileName.substr(0, dot);
  if (base.size() < baseLength) base.append(baseLength - base.size(), 'X');
  for (int k = 0; k < IndexSet::Members; ++k) {
    std::string name = base;
    name.replace(baseLength - 2, 2, MemberDigits[k]);
    result.names[static_cast<std::size_t>(k)] = asOpened(name);
  }
  return result;
}

}  // namespace kornix::index
