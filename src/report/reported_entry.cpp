#include "report/reported_entry.h"

#include "catalog/level.h"

namespace kornix::report {

LayoutLevel layoutLevel(int level) {
  if (catalog::usesThirdFile(level)) return LayoutLevel::Professional;
  if (catalog::usesSecondFile(level)) return LayoutLevel::Advanced;
  return LayoutLevel::Collector;
}

}  // namespace kornix::report
