#pragma once

#include <cstdint>
#include <vector>

#include "ndx/hand_off.h"

namespace kornix::ndx {

// Writes the pages of a file built from start to end on a thread of its own, so that the builder fills its next
// buffer while the last one is copied to the file, and hands what is written to the disk a stretch at a time
// without waiting for it, so that the flush that ends the build finds little left to write.
class WriteBehind {
 public:
  explicit WriteBehind(int fd);

  // Takes the bytes of `buffer` to be written at `offset` and gives back an empty buffer in its place; waits
  // while the write before is still going. Answers the system's error code of an earlier write that failed
  // (then nothing more is written and `buffer` stays the caller's), 0 when none did.
  int write(std::vector<std::uint8_t>& buffer, std::uint64_t offset);
  // Waits for the writes handed over; answers as `write` does.
  int wait() { return writes_.wait(); }

 private:
  struct Write {
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset = 0;
    void clear() { bytes.clear(); }
  };
  int put(const Write& write);

  int fd_;
  std::uint64_t handedToDisk_ = 0;  // the bytes from the start of the file the disk was asked to write
  Write next_;
  HandOff<Write> writes_;  // last: its thread uses the rest
};

}  // namespace kornix::ndx
