// Random use: the whole program (and the utility its menu hands over to) driven by seeded random keys at every
// level, with the indexes on and off; after every program's turn every catalogue in the directory must keep
// the rules of catalogue_invariants.h, and no run may crash, hang or draw a sanitizer's report. A failing run
// is printed with its seed and shrunk to a short key sequence. `make soak` runs many more keys through the
// same tests (KORNIX_RANDOM_USE_KEYS_PER_CASE, KORNIX_RANDOM_USE_KEYS_PER_RUN, KORNIX_RANDOM_USE_SEED).
#include "soak/random_use.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "soak/random_user.h"
#include "support/temporary_directory.h"
#include "terminal/key_script.h"

namespace kornix::testing {
namespace {

constexpr std::size_t KeysPerCase = 34'000;  // six cases: over 200,000 keys in all
constexpr std::size_t KeysPerRun = 2'000;
constexpr std::size_t ShrinkingAttempts = 400;
// Failing runs of one case beyond this many are not shrunk: the first tells the fault.
constexpr int ShrunkPerCase = 1;

std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoull(value, nullptr, 10) : otherwise;
}

struct RandomUseCase {
  const char* name;
  int level;
  bool indexesOn;
};

void PrintTo(const RandomUseCase& c, std::ostream* out) { *out << c.name; }

class RandomUse : public ::testing::TestWithParam<RandomUseCase> {};

TEST_P(RandomUse, KeepsEveryCatalogueSound) {
  const RandomUseCase& c = GetParam();
  const std::uint64_t keysPerCase = fromEnvironment("KORNIX_RANDOM_USE_KEYS_PER_CASE", KeysPerCase);
  const std::uint64_t keysPerRun = fromEnvironment("KORNIX_RANDOM_USE_KEYS_PER_RUN", KeysPerRun);
  // Each case has seeds of its own: the level and the index switch in its upper digits.
  const std::uint64_t firstSeed =
      fromEnvironment("KORNIX_RANDOM_USE_SEED", 1) * 100 + static_cast<std::uint64_t>(c.level * 10 + c.indexesOn);
  int failures = 0;
  std::uint64_t runs = 0;
  for (std::uint64_t typed = 0; typed < keysPerCase; typed += keysPerRun, ++runs) {
    const RandomUseRun run{firstSeed + runs * 1'000'000, c.level, c.indexesOn,
                           static_cast<std::size_t>(std::min(keysPerRun, keysPerCase - typed))};
    const std::string failure = checkRandomUse(run, failures < ShrunkPerCase ? ShrinkingAttempts : 0);
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << failure;
    }
  }
  std::cout << c.name << ": " << keysPerCase << " keys in " << runs << " runs from seed " << firstSeed << ", "
            << failures << " failed\n";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RandomUse,
    ::testing::Values(RandomUseCase{"CollectorIndexesOff", 1, false}, RandomUseCase{"CollectorIndexesOn", 1, true},
                      RandomUseCase{"AdvancedIndexesOff", 3, false}, RandomUseCase{"AdvancedIndexesOn", 3, true},
                      RandomUseCase{"ProfessionalIndexesOff", 5, false},
                      RandomUseCase{"ProfessionalIndexesOn", 5, true}),
    [](const ::testing::TestParamInfo<RandomUseCase>& testCase) { return std::string(testCase.param.name); });

// Replays one run in this process (for a debugger): the run of KORNIX_RANDOM_USE_REPLAY, on its own keys or on
// those of KORNIX_RANDOM_USE_KEYS in the key notation (a shrunk sequence).
TEST(RandomUse, Replay) {
  RandomUseRun run;
  if (!replayedRun(run)) GTEST_SKIP() << "KORNIX_RANDOM_USE_REPLAY names no run";
  const char* keys = std::getenv("KORNIX_RANDOM_USE_KEYS");
  const TemporaryDirectory printer;
  const WorkingDirectory directory;
  RandomUser user(run.seed, run.keys);
  ListedKeys listed(keys ? terminal::parseKeyScript(keys) : std::vector<terminal::ScriptItem>{});
  EXPECT_EQ(useAndCheck(run, keys ? static_cast<KeyStream&>(listed) : user, printer.file("PRINTER.TXT")), "")
      << run.description();
}

}  // namespace
}  // namespace kornix::testing
