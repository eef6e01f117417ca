/*
 * Damages copies of a sound index file at random and runs the engine's open, step, find, add,
 * remove and close over each. What the calls answer hardly matters; they have to return, and walks
 * in both directions have to end. Counts and a time limit at the end make sure that the damage
 * reached the pages and that nothing crawled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>

#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

// Random bytes of an independent index overwritten, three thousand times over: every operation still answers a
// status (the sanitizer build catches a read out of bounds), and no walk outlasts the file.
TEST(CorruptedIndex, EveryOperationAnswersAStatus) {
  testing::TempDir dir;
  const auto original = testing::fixtureDir() / "titles.ndx";
  std::ifstream in(original, std::ios::binary);
  const std::vector<char> pristine{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto copy = dir.path() / "X.NDX";
  IndexEngine engine(testing::everyNameTo(copy));
  // The fixed seed repeats the same damage in each run, so a round number in a failure message can
  // be reproduced.
  std::mt19937 random(2026);
  const auto started = std::chrono::steady_clock::now();
  int refusedAtOpen = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<char> bytes = pristine;
    // One to eight bytes are hit, about one in ten of them among the first 24; bytes 24 to 511 are
    // left alone.
    const int faults = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < faults; ++i) {
      // Mostly the node pages; now and then the header.
      const std::size_t at = random() % 10 == 0 ? random() % 24 : 512 + random() % (bytes.size() - 512);
      bytes[at] = static_cast<char>(random());
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // engine opens it.
    std::ofstream(copy, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    int handle = 0;
    if (engine.open("X", handle) != status::Ok) {
      ++refusedAtOpen;
      continue;
    }
    std::string key;
    std::int32_t record = 0;
    int steps = 0;
    for (int mode = stepmode::First; engine.step(handle, key, record, mode) == status::Ok; mode = stepmode::Next) {
      // Damaged page links can form a circle, which would keep a walk going for ever; the limit
      // turns that into a failure.
      ASSERT_LT(++steps, 5000) << "round " << round << ": a walk longer than the file holds";
    }
    steps = 0;
    for (int mode = stepmode::Last; engine.step(handle, key, record, mode) == status::Ok; mode = stepmode::Previous) {
      ASSERT_LT(++steps, 5000) << "round " << round;
    }
    key = "Al";
    engine.step(handle, key, record, stepmode::Find);
    const std::string added = testing::paddedKey("Zz " + std::to_string(round));
    if (engine.add(handle, added, round) == status::Ok) engine.remove(handle, added, round);
    engine.remove(handle, testing::paddedKey("Alien"), 1);
    engine.close(handle);
  }
  EXPECT_LT(refusedAtOpen, 1500) << "most damage must get past the header to reach the pages";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

}  // namespace
}  // namespace kornix::ndx
