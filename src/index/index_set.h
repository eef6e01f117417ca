#pragma once

#include <array>
#include <string>

#include "ndx/index_engine.h"

namespace kornix::console {
class Console;
class DriveMap;
}

namespace kornix::index {

// The catalogue's three key indexes, always handled in the order TITLE, STAR(s), DIRECTOR.
class IndexSet {
 public:
  static constexpr int Members = 3;
  static constexpr int KeyLength = 40;

  struct Member {
    std::string fileName;
    int handle = 0;  // 0 while not open
  };

  enum class Outcome {
    Opened,         // all three open
    Off,            // a file is missing: " THE INDEX IS OFF... " and the index switch off
    Unusable,       // another failure: the screen telling the user to rebuild or switch on the indexes
    NumberInName,   // the data file name holds a digit: message shown, the file name dialog comes next
  };

  // Index files are found like every other file of the catalogue: through the drive map, which must outlive
  // the set.
  explicit IndexSet(const console::DriveMap& drives);

  // Closes the set, checks the data file name, names the three files and opens them, stopping at the first
  // failure (members before it stay open, those after it closed). Writes the messages on the console.
  Outcome reopen(console::Console& console, const std::string& dataFileName, int& indexSwitch);
  // Closes every member; their statuses are not looked at.
  void close();

  const Member& member(int k) const { return members_.at(static_cast<std::size_t>(k - 1)); }
  ndx::IndexEngine& engine() { return engine_; }

  // The status of the last index operation, shown in the index messages.
  int indexStatus = 0;

 private:
  ndx::IndexEngine engine_;
  std::array<Member, Members> members_;
};

// The names of the three index files for a data file name (without ".NDX", which the engine adds), or nothing
// when the name holds a digit 1 to 9 before its ".".
struct IndexNames {
  bool numberInName = false;
  std::array<std::string, IndexSet::Members> names;
};
IndexNames indexNamesFor(const std::string& dataFileName);

}  // namespace kornix::index
