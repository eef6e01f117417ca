#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "durability/disk_recorder.h"

namespace kornix::testing {

// The files of a directory by name.
using Files = std::map<std::string, std::vector<std::uint8_t>>;

// The states a power cut may leave of the files of a recorded run, under the model the program is built for:
// each file keeps every write and truncation up to its last sync, and any subset of those after it; a
// creation, removal or rename lasts once the directory is flushed, and any subset of those after it may.
class PowerCutLog {
 public:
  PowerCutLog(Files initial, std::vector<DiskOp> ops);

  std::size_t size() const { return ops_.size(); }
  const DiskOp& op(std::size_t index) const { return ops_[index]; }

  // The files as the run had them after its first `position` ops, everything lasting.
  Files fullState(std::size_t position) const;
  // The ops among the first `position` that a power cut then may lose, in their order.
  std::vector<std::size_t> pending(std::size_t position) const;
  // The files a power cut after the first `position` ops leaves when of the ops pending(position) only those
  // whose place in it `kept` marks last.
  Files cutState(std::size_t position, const std::vector<bool>& kept) const;

 private:
  // The files by incarnation: a name created anew, or renamed, is another file than the one it named before.
  struct State {
    std::map<std::string, int> names;
    std::map<int, std::vector<std::uint8_t>> contents;
  };
  static bool isDirectoryChange(const DiskOp& op);
  void apply(std::size_t index, State& state) const;
  State stateAt(std::size_t position) const;
  static Files filesOf(const State& state);

  std::vector<DiskOp> ops_;
  std::vector<int> incarnation_;  // of each op's file (the one renamed for a rename)
  std::vector<int> createdAs_;    // for a creation: the incarnation it makes
  std::map<std::size_t, State> checkpoints_;  // full states every so many ops, from 0
};

}  // namespace kornix::testing
