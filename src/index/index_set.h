#pragma once

// The catalogue's three indexes: the index set, the keys of an entry and their updates, the walks of the
// indexed search and listing. May use: text, platform, ndx, catalog.

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ndx/index_engine.h"

namespace kornix::platform {
class DriveMap;
class OverwriteKeeper;
}

namespace kornix::index {

// The catalogue's three key indexes, always handled in the order TITLE, STAR(s), DIRECTOR. The set draws
// nothing: the screens that reopen it tell the user how it went.
class IndexSet {
 public:
  static constexpr int Members = 3;
  static constexpr int KeyLength = 40;

  struct Member {
    std::string fileName;  // as the engine opens it, e.g. VIDEOS01.NDX
    int handle = 0;  // 0 while not open
  };

  enum class Outcome {
    Opened,         // all three open
    Off,            // a file is missing: the index switch goes off
    Unusable,       // another failure: the user is to rebuild or switch on the indexes
    NumberInName,   // the data file name holds a digit 1 to 9: nothing opened, the file name dialog comes next
  };
  struct Reopened {
    Outcome outcome;
    int indexSwitch;  // the index switch to keep from now on: 0 when a file is missing, else as it was
    std::string failedFile;  // Unusable: the member's file that could not be opened
    int failedStatus;        // Unusable: the status of that open
  };

  // Index files are found like every other file of the catalogue: through the drive map, which must outlive
  // the set.
  explicit IndexSet(const platform::DriveMap& drives);

  // Closes the set, checks the data file name, names the three files and opens them, stopping at the first
  // failure (members before it stay open, those after it closed). `indexSwitch` is the switch in force.
  Reopened reopen(const std::string& dataFileName, int indexSwitch);
  // Closes every member; their statuses are not looked at.
  void close();

  // From now on, until called with none, every page a member's write-back overwrites is kept in `journal`,
  // and the write-back waits for writeBack(), to be made only once the journal is durable. A failure to keep
  // it stops the write-back: the index operation answers the status for the errno of the failure. Called with
  // none while write-backs still wait (a change given up), those are dropped and their members closed.
  void journalChangesTo(platform::OverwriteKeeper* journal);
  // Writes what the members' write-backs hold; raises PlatformError naming the member's file.
  void writeBack();
  // Makes what was written to the open members durable; raises PlatformError naming the member's file.
  void sync();
  // Hands what was written to the open members to the disk without waiting, ahead of sync().
  void startSync() noexcept;

  const Member& member(int k) const { return members_.at(static_cast<std::size_t>(k - 1)); }
  // All three members are open.
  bool allOpen() const {
    return std::all_of(members_.begin(), members_.end(), [](const Member& member) { return member.handle != 0; });
  }
  ndx::IndexEngine& engine() { return engine_; }

  // The status of the last index operation, shown in the index messages.
  int indexStatus = 0;

 private:
  ndx::IndexEngine engine_;
  std::array<Member, Members> members_;
};

// The names of the three index files for a data file name, as the engine opens them and as the utilities
// program writes them: the base name padded with "X" and ending in the member's digits, blanks dropped,
// letters upper-cased, ".NDX" added (VIDEOS.DAT gives VIDEOS01.NDX, "AB CD.DAT" ABCDX01.NDX). Nothing when
// the name holds a digit 1 to 9 before its ".".
struct IndexNames {
  bool numberInName = false;
  std::array<std::string, IndexSet::Members> names;
};
IndexNames indexNamesFor(const std::string& dataFileName);

}  // namespace kornix::index
