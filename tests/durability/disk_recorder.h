#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kornix::testing {

// One change to the disk as the program asked for it, or a moment the program waited for its user.
struct DiskOp {
  enum class Kind {
    Write,     // `bytes` at `offset` of `name`
    Truncate,  // `name` cut or grown to `offset` bytes
    Sync,      // fdatasync or fsync of `name`: its writes so far last
    Create,    // `name` created
    Unlink,    // `name` removed
    Rename,    // `name` renamed to `to`
    Link,      // `to` made another name of the file `name`
    SyncDirectory,  // the directory flushed: its creations, removals and renames so far last
    KeyWait,   // the program waits for a key: what it has told its user is done
  };
  Kind kind;
  std::string name;  // a file of the directory watched
  std::string to;
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

// The test program's own pwrite, ftruncate, fdatasync, fsync, open, openat, unlink, unlinkat, rename,
// renameat, renameat2, link and linkat stand in for the C library's, and its syscall for the openat2 system
// call (the program's files are all written, created, removed and renamed through them). While a recording
// runs, the calls on files of its directory are recorded as they are made, and neither they nor any other call
// flushes anything: what the disk keeps is for the power-cut states to decide. While the recorder is quiet,
// nothing is recorded and nothing is flushed either (the states are checked far faster). Otherwise every call
// goes through unchanged.
class DiskRecorder {
 public:
  // Records the calls on the files of `directory` (not of its subdirectories) until stop().
  static void record(const std::filesystem::path& directory);
  static std::vector<DiskOp> stop();
  static void quiet(bool on);
  // A moment the program waited for its user, recorded while a recording runs.
  static void keyWait();
  // From the removal of a file of that name on (anywhere), every flush of a directory fails with `error`, until
  // called with an empty name.
  static void failDirectoryFlushesAfterRemoving(const std::string& name, int error = 0);
};

}  // namespace kornix::testing
