/*
 * Exercises shrinkFailing with predicates over lists of integers, where a list fails when it holds
 * certain items. The cases check the minimal result, the order of the kept items, and the result
 * when the attempts run out.
 */
#include "soak/delta_debugging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace kornix::testing {
namespace {

std::vector<int> upTo(int count) {
  std::vector<int> items(static_cast<std::size_t>(count));
  std::iota(items.begin(), items.end(), 0);
  return items;
}

bool holds(const std::vector<int>& items, int item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(DeltaDebugging, ShrinksToTheItemsTheFailureNeeds) {
  const auto fails = [](const std::vector<int>& items) {
    return holds(items, 17) && holds(items, 42) && holds(items, 990);
  };
  const Shrunk<int> shrunk = shrinkFailing<int>(upTo(1000), fails, 10'000);
  EXPECT_EQ(shrunk.items, (std::vector<int>{17, 42, 990}));
  EXPECT_FALSE(shrunk.attemptsRanOut);
}

TEST(DeltaDebugging, KeepsTheOrderOfWhatItKeeps) {
  // Fails when a 5 comes somewhere after a 3 (a key typed after another).
  const auto fails = [](const std::vector<int>& items) {
    const auto three = std::find(items.begin(), items.end(), 3);
    // Starting at the first 3 is enough, since a 5 after a later 3 also comes after the first.
    return three != items.end() && std::find(three, items.end(), 5) != items.end();
  };
  const std::vector<int> keys = {5, 1, 3, 3, 2, 5, 4, 5};
  EXPECT_EQ(shrinkFailing<int>(keys, fails, 1000).items, (std::vector<int>{3, 5}));
}

TEST(DeltaDebugging, StopsWhenTheAttemptsRunOutWithAListThatStillFails) {
  const auto fails = [](const std::vector<int>& items) { return holds(items, 600); };
  // The five attempts halve the list three times, from 0..999 to 500..999, then 500..749, then
  // 500..624, with two complements tried in vain on the way.
  const Shrunk<int> shrunk = shrinkFailing<int>(upTo(1000), fails, 5);
  EXPECT_TRUE(shrunk.attemptsRanOut);
  EXPECT_EQ(shrunk.attempts, 5u);
  EXPECT_TRUE(fails(shrunk.items));
  EXPECT_LT(shrunk.items.size(), 1000u);
}

}  // namespace
}  // namespace kornix::testing
