/*
 * Runs one parameterized test over stored level numbers from -1 to 7, checking the name each is
 * shown under and whether it brings in the second and third data files. The name and the files
 * change at different numbers, so each row states all three results.
 */
#include "catalog/level.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kornix::catalog {
namespace {

struct LevelCase {
  int stored;
  std::string_view name;
  bool secondFile;
  bool thirdFile;
};

class StoredLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(StoredLevel, IsNamedAndBringsItsFilesByDifferentThresholds) {
  const LevelCase& level = GetParam();
  EXPECT_EQ(levelName(level.stored), level.name);
  EXPECT_EQ(usesSecondFile(level.stored), level.secondFile);
  EXPECT_EQ(usesThirdFile(level.stored), level.thirdFile);
}

// 2 is already named ADVANCED but brings no second file, while 6 and 7 have no level name and
// still bring both files.
INSTANTIATE_TEST_SUITE_P(Values, StoredLevel,
                         ::testing::Values(LevelCase{-1, "COLLECTOR", false, false},
                                           LevelCase{0, "COLLECTOR", false, false},
                                           LevelCase{CollectorLevel, "COLLECTOR", false, false},
                                           LevelCase{2, "ADVANCED", false, false},
                                           LevelCase{AdvancedLevel, "ADVANCED", true, false},
                                           LevelCase{4, "PROFESSIONAL", true, false},
                                           LevelCase{ProfessionalLevel, "PROFESSIONAL", true, true},
                                           LevelCase{6, "NOT SET", true, true},
                                           LevelCase{7, "NOT SET", true, true}),
                         [](const auto& tested) {
                           // Test names may not hold a minus sign, so -1 becomes StoredMinus1.
                           return "Stored" + std::string(tested.param.stored < 0 ? "Minus" : "") +
                                  std::to_string(std::abs(tested.param.stored));
                         });

}  // namespace
}  // namespace kornix::catalog
