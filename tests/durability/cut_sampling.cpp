/*
 * Picks the power cuts to try from a recorded log and hands each to a callback. The environment
 * can replace the sizes and the seed; the choice depends on nothing else but the log and the salt,
 * so the same values repeat the same cuts.
 */
#include "durability/cut_sampling.h"

#include <gtest/gtest.h>

#include "durability/catalog_state.h"

namespace kornix::testing {

CutSampling CutSampling::fromEnvironment(CutSampling defaults) {
  // The values fill the struct in the order its fields are declared, so the two orders must stay
  // alike.
  return {testing::fromEnvironment("KORNIX_POWER_CUT_STRIDE", defaults.stride),
          testing::fromEnvironment("KORNIX_POWER_CUT_SUBSETS", defaults.randomSubsets),
          testing::fromEnvironment("KORNIX_POWER_CUT_ALL_SUBSETS", defaults.allSubsetsUpTo),
          testing::fromEnvironment("KORNIX_POWER_CUT_SEED", defaults.seed)};
}

void forEachCut(const PowerCutLog& log, const CutSampling& sampling, std::uint64_t salt,
                const std::function<void(std::size_t position, const std::vector<bool>& kept)>& cut) {
  const auto tried = [&cut](std::size_t position, const std::vector<bool>& kept) {
    cut(position, kept);
    // A fatal assertion only leaves the callback, so the loop has to ask whether one failed.
    return !::testing::Test::HasFatalFailure();
  };
  std::mt19937_64 random(sampling.seed * 10 + salt);
  // A stride of 3 starts at 0, 1 or 2. The end is included: a cut after the last call counts too.
  for (std::size_t position = random() % sampling.stride; position <= log.size(); position += sampling.stride) {
    const std::size_t pending = log.pending(position).size();
    if (pending <= sampling.allSubsetsUpTo) {
      // Each bit of the mask stands for one pending call. With two pending the masks run from 0 to
      // 3, and 2 keeps only the second call; with none pending there is one cut.
      for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << pending); ++mask) {
        std::vector<bool> kept(pending);
        for (std::size_t i = 0; i < pending; ++i) kept[i] = (mask >> i & 1) != 0;
        if (!tried(position, kept)) return;
      }
      continue;
    }
    if (!tried(position, std::vector<bool>(pending, false)) || !tried(position, std::vector<bool>(pending, true))) return;
    for (std::size_t n = 0; n < sampling.randomSubsets; ++n) {
      std::vector<bool> kept(pending);
      for (std::size_t i = 0; i < pending; ++i) kept[i] = random() % 2 == 0;
      if (!tried(position, kept)) return;
    }
  }
}

}  // namespace kornix::testing
