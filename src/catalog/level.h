#pragma once

#include <string_view>

namespace kornix::catalog {

// A catalogue's level as its control file stores it. Any other stored value is read by the rules below: the
// name and the files it brings follow different thresholds, so 4 is named PROFESSIONAL yet uses two files.
inline constexpr int CollectorLevel = 1;
inline constexpr int AdvancedLevel = 3;
inline constexpr int ProfessionalLevel = 5;

constexpr std::string_view levelName(int stored) {
  if (stored < 2) return "COLLECTOR";
  if (stored < 4) return "ADVANCED";
  if (stored < 6) return "PROFESSIONAL";
  return "NOT SET";
}

// The second data file (DA2) and the form's page 2.
constexpr bool usesSecondFile(int level) { return level > 2; }
// The third data file (DA3) and the form's page 3.
constexpr bool usesThirdFile(int level) { return level > 4; }

}  // namespace kornix::catalog
