#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>

#include <fstream>
#include <iterator>

#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

std::vector<char> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mid.ndx with the entries of its sixth leaf (page 32, "DESERT 21" to "Desert of Wild Island") in reverse order,
// the fault a fuzzer found: the page is refused as damaged when it is read, so no operation works on keys out of
// order and none changes the file; the other leaves stay usable.
TEST(LeafOutOfOrder, IsRefusedWhenReadAndNeverWritten) {
  testing::TempDir dir;
  const auto copy = dir.copy(testing::fixtureDir() / "damaged" / "mid-leaf-out-of-order.ndx", "X.NDX");
  const std::vector<char> before = bytesOf(copy);
  IndexEngine engine(testing::everyNameTo(copy));
  int handle = 0;
  ASSERT_EQ(engine.open("X", handle), status::Ok);  // the root and the pages down to the leaf are sound

  struct Case {
    const char* what;
    std::function<int()> operation;
    int expected;
  };
  std::string key;
  std::int32_t record = 0;
  const std::vector<Case> cases = {
      {"first", [&] { return engine.step(handle, key, record, stepmode::First); }, status::Ok},
      {"find in the leaf", [&] { key = "DESERT 9"; return engine.step(handle, key, record, stepmode::Find); },
       status::NotAnIndex},
      {"remove", [&] { return engine.remove(handle, testing::paddedKey("DESERT 99"), 110); }, status::NotAnIndex},
      {"find elsewhere", [&] { key = "Zulu"; return engine.step(handle, key, record, stepmode::Find); },
       status::Ok},
  };
  for (const Case& c : cases) EXPECT_EQ(c.operation(), c.expected) << c.what;
  // Enough adds into the leaf to split it, which once broke the tree's order invariant.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(engine.add(handle, testing::paddedKey("DESERT 5" + std::to_string(i)), 300 + i), status::NotAnIndex);
  }
  std::vector<std::string> keys;
  int walked = engine.step(handle, key, record, stepmode::First);
  for (; walked == status::Ok && keys.size() < 1000; walked = engine.step(handle, key, record, stepmode::Next)) {
    keys.push_back(key);
  }
  EXPECT_EQ(walked, status::NotAnIndex);
  ASSERT_FALSE(keys.empty());
  EXPECT_LT(keys.back(), "DESERT 21") << "a walk forwards stops before the damaged leaf";

  int steps = 0;
  int stepped = engine.step(handle, key, record, stepmode::Last);
  while (stepped == status::Ok && ++steps < 1000) stepped = engine.step(handle, key, record, stepmode::Previous);
  EXPECT_EQ(stepped, status::NotAnIndex) << "a walk backwards stops at the damaged leaf";
  EXPECT_GT(steps, 100);
  engine.close(handle);
  EXPECT_EQ(bytesOf(copy), before);
}

// A FIFO or a device in an index's place is not an index, and its open waits for nobody.
TEST(IndexOfAnotherKind, IsRefusedAtOnce) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "FIFO.NDX").c_str(), 0600), 0);
  for (const std::filesystem::path& file : {dir.path() / "FIFO.NDX", std::filesystem::path("/dev/null")}) {
    IndexEngine engine(testing::everyNameTo(file));
    int handle = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.open("X", handle), status::NotAnIndex) << file;
    EXPECT_EQ(handle, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << file;
  }
}

}  // namespace
}  // namespace kornix::ndx
