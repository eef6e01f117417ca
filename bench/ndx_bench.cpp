// Figures for the .NDX engine on a 1,000,000-key index of 40-byte keys: a file of the keys sorted and built into
// an index file, beside GNU sort of the same file into a sorted file (both one thread, from the same file to a
// file of their own, neither flushed to disk); random adds and deletes per second (each written back), and page
// reads per find against the height.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ndx/bulk_build.h"
#include "ndx/index_engine.h"
#include "support/bench_tools.h"

namespace {

namespace fs = std::filesystem;
using kornix::bench::Clock;
using kornix::bench::gnuSortSeconds;
using kornix::bench::require;
using kornix::bench::secondsSince;
using kornix::ndx::BulkBuilder;
using kornix::ndx::IndexEngine;
namespace status = kornix::ndx::status;
namespace stepmode = kornix::ndx::stepmode;

constexpr int KeyCount = 1'000'000;
constexpr int ChangeCount = 100'000;
constexpr int FindCount = 20'000;
constexpr int KeyLength = 40;

std::string randomKey(std::mt19937_64& random) {
  std::string key(KeyLength, ' ');
  const int length = std::uniform_int_distribution<int>(8, KeyLength)(random);
  for (int i = 0; i < length; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>('A' + random() % 26);
  return key;
}

// The number of levels, read from the file: the leftmost path from the root down to a leaf.
int treeHeight(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  unsigned char page[512];
  auto u32 = [&](int at) {
    return std::uint32_t{page[at]} | std::uint32_t{page[at + 1]} << 8 | std::uint32_t{page[at + 2]} << 16 |
           std::uint32_t{page[at + 3]} << 24;
  };
  require(::pread(fd, page, 512, 0) == 512, "reading the header");
  std::uint32_t number = u32(0);
  int height = 0;
  for (;;) {
    require(::pread(fd, page, 512, off_t{number} * 512) == 512, "reading a page");
    ++height;
    if (u32(4) == 0) break;
    number = u32(4);
  }
  ::close(fd);
  return height;
}

// Reads the file of keys (one a line, the line's number its record), sorts them into index order (equal keys in
// record order) and writes the index file: the work of GNU sort on the same file, with an index file as output.
double sortAndBuildSeconds(const fs::path& keysFile, const fs::path& index) {
  const auto start = Clock::now();
  std::string text(fs::file_size(keysFile), '\0');
  std::ifstream in(keysFile, std::ios::binary);
  require(static_cast<bool>(in.read(text.data(), static_cast<std::streamsize>(text.size()))), "reading the keys");
  std::vector<std::pair<std::string_view, std::int32_t>> entries;
  entries.reserve(text.size() / (KeyLength + 1));
  for (std::size_t at = 0; at + KeyLength < text.size(); at += KeyLength + 1) {
    entries.emplace_back(std::string_view(text).substr(at, KeyLength), static_cast<std::int32_t>(entries.size() + 1));
  }
  std::sort(entries.begin(), entries.end());  // string_view compares as unsigned bytes, as the index orders keys
  BulkBuilder builder(index.string(), {KeyLength, 0, false, "TITLE"});
  for (const auto& [key, record] : entries) require(builder.add(key, record) == status::Ok, "add");
  require(builder.finish() == status::Ok, "bulk build");
  return secondsSince(start);
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("ndx-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::mt19937_64 random(42);
  std::vector<std::string> keys(KeyCount);
  for (std::string& key : keys) key = randomKey(random);

  {
    std::ofstream lines(dir / "keys.txt", std::ios::binary);
    for (const std::string& key : keys) lines << key << '\n';
  }
  const double sortSeconds = gnuSortSeconds(dir / "keys.txt", dir / "sorted.txt");
  const fs::path index = dir / "BENCH.NDX";
  const double buildSeconds = sortAndBuildSeconds(dir / "keys.txt", index);
  std::printf("file of %d keys sorted into an index file: %.3f s   (GNU sort of the same file: %.3f s, ratio %.2f)\n",
              KeyCount, buildSeconds, sortSeconds, buildSeconds / sortSeconds);

  IndexEngine engine([&](const std::string& name, std::string& path) {
    path = (dir / name).string();
    return status::Ok;
  });
  int handle = 0;
  require(engine.open("BENCH", handle) == status::Ok, "open");

  const int height = treeHeight(index);
  std::uniform_int_distribution<std::size_t> pick(0, KeyCount - 1);
  std::uint64_t reads = engine.pageReads();
  for (int i = 0; i < FindCount; ++i) {
    std::string key = keys[pick(random)];
    std::int32_t record = 0;
    require(engine.step(handle, key, record, stepmode::Find) == status::Ok, "find");
  }
  reads = engine.pageReads() - reads;
  std::printf("random finds (mode 0):          %.2f page reads from the file per find, tree height %d\n",
              static_cast<double>(reads) / FindCount, height);

  std::vector<std::string> added(ChangeCount);
  for (std::string& key : added) key = randomKey(random);
  const auto addStart = Clock::now();
  for (int i = 0; i < ChangeCount; ++i) {
    require(engine.add(handle, added[static_cast<std::size_t>(i)], KeyCount + i + 1) == status::Ok, "add");
  }
  const double addSeconds = secondsSince(addStart);
  std::printf("random adds:                    %.0f per second (%d adds, each written back)\n",
              ChangeCount / addSeconds, ChangeCount);

  std::vector<std::int32_t> doomed(ChangeCount);
  for (std::int32_t& i : doomed) i = static_cast<std::int32_t>(pick(random));
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  std::shuffle(doomed.begin(), doomed.end(), random);
  const auto removeStart = Clock::now();
  for (const std::int32_t i : doomed) {
    require(engine.remove(handle, keys[static_cast<std::size_t>(i)], i + 1) == status::Ok, "delete");
  }
  const double removeSeconds = secondsSince(removeStart);
  std::printf("random deletes:                 %.0f per second (%zu deletes, each written back)\n",
              static_cast<double>(doomed.size()) / removeSeconds, doomed.size());

  engine.close(handle);
  fs::remove_all(dir);
  return 0;
}
