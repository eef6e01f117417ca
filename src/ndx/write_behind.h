#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kornix::ndx {

// Writes the pages of a file built from start to end on a thread of its own, so that the builder fills its next
// buffer while the last one is copied to the file, and hands what is written to the disk a stretch at a time
// without waiting for it, so that the flush that ends the build finds little left to write.
class WriteBehind {
 public:
  explicit WriteBehind(int fd);
  // Waits for the write handed over.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Takes the bytes of `buffer` to be written at `offset` and gives back an empty buffer in its place; waits
  // while the write before is still going. Answers the system's error code of an earlier write that failed
  // (then nothing more is written), 0 when none did.
  int write(std::vector<std::uint8_t>& buffer, std::uint64_t offset);
  // Waits for the writes handed over; answers as `write` does.
  int wait();

 private:
  void run();

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint8_t> handed_;  // the bytes being written, or waiting to be
  std::uint64_t offset_ = 0;
  bool busy_ = false;
  bool ending_ = false;
  int error_ = 0;
  std::uint64_t handedToDisk_ = 0;  // the bytes from the start of the file the disk was asked to write
  std::thread thread_;
};

}  // namespace kornix::ndx
