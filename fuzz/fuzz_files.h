#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/temporary_directory.h"

namespace kornix::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A directory of this process's own for the files a target writes; the same one for every input, removed when
// the process ends. It lies in memory where the system has a file system there (/dev/shm): what the targets
// write is scratch, and making it durable on a disk would cost more than the work fuzzed.
inline std::filesystem::path memoryOrTemporaryDirectory() {
  std::error_code error;
  const bool inMemory = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0;
  return inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
}

inline const std::filesystem::path& scratchDirectory() {
  static const testing::TemporaryDirectory directory(memoryOrTemporaryDirectory());
  return directory.path();
}

// While it lives, the scratch directory is the current one, as the catalogue program expects its files there,
// and it starts empty: every input starts from no files at all. libFuzzer finds its corpus by relative paths
// between inputs, so the directory before is made current again at the end.
class InEmptyScratchDirectory {
 public:
  InEmptyScratchDirectory() : previous_(std::filesystem::current_path()) {
    for (const auto& entry : std::filesystem::directory_iterator(scratchDirectory())) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::current_path(scratchDirectory());
  }
  ~InEmptyScratchDirectory() { std::filesystem::current_path(previous_); }
  InEmptyScratchDirectory(const InEmptyScratchDirectory&) = delete;
  InEmptyScratchDirectory& operator=(const InEmptyScratchDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A broken rule of the code under test: libFuzzer reports it as a crash, with the input that caused it.
[[noreturn]] inline void brokenRule() { __builtin_trap(); }
inline void require(bool rule) {
  if (!rule) brokenRule();
}

}  // namespace kornix::fuzz
