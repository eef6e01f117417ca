#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kornix::platform {

// Room on disk for what a long piece of work cannot hold in memory (sorted runs, records in another order): a
// file without a name in a given directory, gone when closed or when the program ends, however it ends. Where
// the file system cannot make a file without a name, it is made under a name of its own (never an existing
// file's) and the name removed at once. Nothing written needs to last, so nothing is flushed. Failures raise
// PlatformError naming `what` the room is for and the directory.
class SpillFile {
 public:
  SpillFile(const std::string& directory, const std::string& what);
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  void write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Bytes never written read as zero bytes.
  void read(std::uint64_t offset, std::span<std::uint8_t> bytes);

 private:
  int fd_ = -1;
  std::string what_;
};

}  // namespace kornix::platform
