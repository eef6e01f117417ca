#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "soak/isolated_run.h"
#include "soak/key_stream.h"
#include "terminal/key_script.h"

namespace kornix::testing {

// One run of random use: the catalogue it starts from and the keys its random user types, all from the seed.
struct RandomUseRun {
  std::uint64_t seed = 0;
  int level = 1;           // the level of the catalogue VIDEOS.DAT it starts from
  bool indexesOn = false;  // its indexes built and switched on (else switched off, and built for some seeds)
  std::size_t keys = 0;

  std::string description() const;  // "seed 7, level 3, indexes on, 4000 keys"
  // The environment variable that replays this run (see replayedRun).
  std::string replayVariable() const;
};

// In the current directory, which is empty: the catalogue VIDEOS.DAT of the run's level with a few dozen
// entries at most (some marked deleted) and the settings, its indexes rebuilt by the utility when the run
// has them.
void prepareCatalogue(const RandomUseRun& run);

// Prepares the catalogue, runs the programs on the keys (kornix, and the utility when its item hands over to
// it), printing to `printerFile`, and checks every catalogue after each program's turn and at the end.
// Answers the problems found, one per line, each beginning with its kind in brackets ("[links] ..."); nothing
// when the catalogues are sound.
std::string useAndCheck(const RandomUseRun& run, KeyStream& keys, const std::string& printerFile);

// The run with its random user in a process and a directory of its own; when it is not sound, `typed` receives
// the keys the user typed up to the failure.
IsolatedOutcome runRandomUse(const RandomUseRun& run, std::vector<terminal::ScriptItem>& typed);
// The run's catalogue and settings, on the given keys, in a process and a directory of its own, quietly.
IsolatedOutcome runRandomUseOn(const RandomUseRun& run, const std::vector<terminal::ScriptItem>& keys);

// Runs the seed's random user; when the run is not sound, answers a report of the failure: the run (to replay it),
// how it ended and what was found, and the keys shrunk by delta debugging to a short sequence that fails the
// same way, in the key notation. Nothing when the run is sound.
std::string checkRandomUse(const RandomUseRun& run, std::size_t mostShrinkingAttempts);

// The run named by the environment variable KORNIX_RANDOM_USE_REPLAY ("SEED LEVEL on|off KEYS"), if set.
bool replayedRun(RandomUseRun& run);

}  // namespace kornix::testing
