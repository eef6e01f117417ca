#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "durability/power_cut.h"

namespace kornix::testing {

// Which power cuts of a recorded run are tried: a cut every `stride` calls (from a random start); of the calls
// not yet synced there, every subset when they are at most `allSubsetsUpTo`, else none, all and `randomSubsets`
// random ones. The sizes come from KORNIX_POWER_CUT_STRIDE, KORNIX_POWER_CUT_ALL_SUBSETS,
// KORNIX_POWER_CUT_SUBSETS and KORNIX_POWER_CUT_SEED when set (make soak sets them larger).
struct CutSampling {
  std::size_t stride = 3;
  std::size_t randomSubsets = 1;
  std::size_t allSubsetsUpTo = 3;
  std::uint64_t seed = 1;

  static CutSampling fromEnvironment(CutSampling defaults);
};

// Calls `cut` with each sampled cut's position and the pending calls it keeps, in the order of the positions,
// until a check in it fails fatally.
void forEachCut(const PowerCutLog& log, const CutSampling& sampling, std::uint64_t salt,
                const std::function<void(std::size_t position, const std::vector<bool>& kept)>& cut);

}  // namespace kornix::testing
