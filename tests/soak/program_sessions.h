#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "soak/key_stream.h"
#include "state/program_state.h"

namespace kornix::testing {

enum class Program { Catalogue, Utility };

// One program's turn on the keys.
struct ProgramTurn {
  Program program = Program::Catalogue;
  std::size_t firstKey = 0;  // how many keys were taken before it
  std::size_t keysTaken = 0;
};

// Runs kornix and kornix-utility in-process on a stream of keys in the current directory, as the real
// programs take turns on one terminal: kornix first; its utilities item hands the keys that follow to the
// utility's menu, which hands them back to kornix when left; a program that ends with keys left is started
// again, as its user would start it. `platform` is what the command line would set up (a printer file, say);
// the hand-overs are the sessions' own. `starting` is called before each turn and `ended` after it; either
// may stop the runs by throwing. A program that twice in a row ends without taking a key raises
// std::runtime_error: the user could never get anywhere.
void runProgramTurns(KeyStream& keys, const state::Platform& platform,
                     const std::function<void(const ProgramTurn&)>& starting,
                     const std::function<void(const ProgramTurn&)>& ended);

}  // namespace kornix::testing
