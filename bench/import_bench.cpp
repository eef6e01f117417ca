// Figures for kornix-utility import into a catalogue that already holds many entries, the indexes on: what the
// import costs beside the rows it adds is protecting and rewriting the three index files. The time of each
// import and the bytes it hands to the system to write (wchar of /proc/self/io: the journal, the data files,
// the control file and the indexes), against the sizes of the index files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drive_map.h"
#include "support/bench_tools.h"
#include "support/catalog_generator.h"
#include "support/temporary_directory.h"
#include "utility/edits/index_switch.h"
#include "utility/import/catalog_import.h"
#include "utility/reindex/reindex.h"

namespace {

namespace fs = std::filesystem;
using kornix::bench::Clock;
using kornix::bench::require;
using kornix::bench::secondsSince;

constexpr std::uint32_t Entries = 1'000'000;
constexpr std::uint32_t Rows = 10'000;
constexpr int Runs = 3;

// The bytes this process has handed to write calls so far, every thread counted.
std::uint64_t bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value) {
    if (field == "wchar:") return value;
  }
  return 0;
}

void writeCsv(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "TITLE,STAR(s),DIRECTOR\r\n";
  for (std::uint32_t row = 0; row < Rows; ++row) {
    const std::uint32_t n = (row * 7919) % Rows;
    out << "IMPORTED FILM " << n << ",STAR " << (n * 31) % 211 << ",DIRECTOR " << n % 53 << "\r\n";
  }
}

std::uint64_t indexBytes() {
  std::uint64_t total = 0;
  for (const char* index : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) total += fs::file_size(index);
  return total;
}

}  // namespace

int main() {
  kornix::testing::TemporaryDirectory scratch;
  const fs::path catalogue = scratch.path() / "catalogue";
  kornix::platform::DriveMap drives;
  kornix::bench::generateCatalog(catalogue, {Entries, kornix::catalog::ProfessionalLevel, 42});
  const fs::path csv = scratch.path() / "rows.csv";
  writeCsv(csv);
  kornix::testing::CurrentDirectory inCatalogue(catalogue);
  kornix::utility::reindexCatalog(drives);
  kornix::utility::switchIndexes(drives, true);

  double fastest = 1e9;
  std::uint64_t written = 0;
  std::uint64_t indexes = 0;
  for (int run = 0; run < Runs; ++run) {
    indexes = indexBytes();
    const std::uint64_t before = bytesWritten();
    const auto start = Clock::now();
    const std::uint32_t imported = kornix::utility::importCatalog(drives, csv.string()).entries;
    const double seconds = secondsSince(start);
    require(imported == Rows, "every row imported");
    if (seconds < fastest) {
      fastest = seconds;
      written = bytesWritten() - before;
    }
  }
  std::printf("import of %u rows into a catalogue of %u entries, the indexes on, the best of %d runs: %.3f s, "
              "%.1f MB written for %.1f MB of index files (%.2f times their size)\n",
              Rows, Entries, Runs, fastest, static_cast<double>(written) / 1e6, static_cast<double>(indexes) / 1e6,
              static_cast<double>(written) / static_cast<double>(indexes));
  return 0;
}
