#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "durability/power_cut.h"

namespace kornix::testing {

// kornix run in-process on the scripted keys in `directory` (the current directory), everything it does to the
// files there recorded, each wait for a key marked. Chaining to another program fails the run.
PowerCutLog recordedKornixRun(const std::filesystem::path& directory, const std::string& keys);

// The files (as `project` takes them out of a directory's) each time a recorded run waited for its user: at
// its start, at every key wait and at its end. What kornix had told its user when a power cut came is the state
// of the last wait at or before the cut; what it was about to tell, that of the first wait after it.
class ToldStates {
 public:
  using Projection = std::function<Files(const Files&)>;
  ToldStates(const PowerCutLog& log, const Projection& project);

  std::size_t size() const { return told_.size(); }
  const Files& last() const { return told_.back(); }
  const Files& before(std::size_t position) const;
  const Files& after(std::size_t position) const;

 private:
  std::vector<std::size_t> waits_;  // the position of each
  std::vector<Files> told_;
};

}  // namespace kornix::testing
