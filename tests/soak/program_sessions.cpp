/*
 * Runs one program after another on a single key stream until no key is left. Each turn gets a new
 * console and its own copy of the platform, while the stream carries on from turn to turn. A chain
 * to the other program arrives as a HandOver exception, which unwinds the running program and
 * names the next one; a plain return leaves kornix as the next.
 */
#include "soak/program_sessions.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "startup/program_loop.h"
#include "terminal/console.h"
#include "utility/menu/utility_menu.h"

namespace kornix::testing {

namespace {

// Thrown by a program's chain in place of replacing the process.
struct HandOver {
  Program to;
};

Program programNamed(const std::string& name) {
  if (name == "kornix-utility") return Program::Utility;
  if (name == "kornix") return Program::Catalogue;
  throw std::runtime_error("a program chained to the unknown program " + name);
}

}  // namespace

void runProgramTurns(KeyStream& keys, const state::Platform& platform,
                     const std::function<void(const ProgramTurn&)>& starting,
                     const std::function<void(const ProgramTurn&)>& ended) {
  Program next = Program::Catalogue;
  int turnsWithoutAKey = 0;
  while (!keys.ended()) {
    ProgramTurn turn{next, keys.keysTaken(), 0};
    starting(turn);
    terminal::Console console(keys);
    state::Platform programPlatform = platform;
    programPlatform.chain = [](const std::string& program) { throw HandOver{programNamed(program)}; };
    next = Program::Catalogue;
    try {
      if (turn.program == Program::Catalogue) {
        startup::runProgram(console, std::move(programPlatform));
      } else {
        utility::runUtilityMenu(console, std::move(programPlatform));
      }
    } catch (const HandOver& handOver) {
      next = handOver.to;
    }
    turn.keysTaken = keys.keysTaken() - turn.firstKey;
    ended(turn);
    // A turn that takes a key resets the count: turns of 0, 3 and 0 keys go on, 0 and 0 throw.
    turnsWithoutAKey = turn.keysTaken == 0 ? turnsWithoutAKey + 1 : 0;
    if (turnsWithoutAKey == 2) {
      throw std::runtime_error("a program ended twice in a row without taking a key, after key " +
                               std::to_string(keys.keysTaken()));
    }
  }
}

}  // namespace kornix::testing
