// How the costs grow with the catalogue: on 100,000, 1,000,000 and 4,000,000 entries at COLLECTOR (the largest
// the 1,000,000 entries four times over, the count set to match), the wall time and peak RSS of
// - `kornix-utility reindex`, the three indexes rebuilt from the DAT file, as a process of its own;
// - kornix writing the alphabetical DISK listing by title of every entry (start to exit, scripted backend).
// - the I/O floor of the rebuild: `dd` reading the DAT file and, side by side, writing and flushing three files
//   of the index files' sizes (what any rebuild must read and write at the least);
// Each is the faster of two runs (the rebuild and its floor the fastest of three, run in turns, the machine's
// load beside them); at the end the growth from 1,000,000 to 4,000,000 entries.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalog/level.h"
#include "state/settings_file.h"
#include "support/bench_tools.h"
#include "support/catalog_generator.h"
#include "support/program_runs.h"

namespace {

namespace fs = std::filesystem;
using namespace kornix;
using bench::Run;

constexpr int Repeats = 2;
constexpr int RebuildTurns = 3;

struct Figures {
  Run reindex;
  Run ioFloor;
  Run listing;
};

// Reads the DAT file and writes three files of the sizes of the index files just built, flushed, side by side.
Run ioFloor(const fs::path& directory) {
  std::string script = "dd if=VIDEOS.DAT of=/dev/null bs=1M status=none &";
  for (const char* index : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
    const std::uintmax_t blocks = (fs::file_size(directory / index) + 65535) / 65536;
    script += " dd if=/dev/zero of=floor-" + std::string(index) + " bs=64K count=" + std::to_string(blocks) +
              " conv=fdatasync status=none &";
  }
  script += " wait; rm -f floor-*";
  return bench::runProgram(directory, {"sh", "-c", script});
}

Figures measure(const fs::path& directory, std::uint32_t entries) {
  Figures figures;
  // In turns, so that a change in the machine's load falls on both alike.
  for (int repeat = 0; repeat < RebuildTurns; ++repeat) {
    const Run reindex = bench::runUtility(directory, {"reindex"});
    const Run floor = ioFloor(directory);
    if (repeat == 0 || reindex.seconds < figures.reindex.seconds) figures.reindex = reindex;
    if (repeat == 0 || floor.seconds < figures.ioFloor.seconds) figures.ioFloor = floor;
  }
  double load = 0;
  ::getloadavg(&load, 1);
  state::SettingsFile::open((directory / state::SettingsFile::FileName).string()).setIndexSwitch(1);
  figures.listing = bench::fastestOf(Repeats, [&] {
    return bench::runKornix(directory, "3{F2}{F2}{F2}{F4}{Enter}{F1}", "NO OTHER MATCHES FOUND");
  });
  std::printf("%9u entries: reindex %7.3f s, peak RSS %7.1f MB, I/O floor %6.3f s (%.2f times; goal at most 2; "
              "load average %.1f) | alphabetical DISK listing %7.3f s, peak RSS %7.1f MB\n",
              entries, figures.reindex.seconds, figures.reindex.peakKilobytes / 1024.0, figures.ioFloor.seconds,
              figures.reindex.seconds / figures.ioFloor.seconds, load, figures.listing.seconds,
              figures.listing.peakKilobytes / 1024.0);
  std::fflush(stdout);
  fs::remove(directory / "VIDEO.DOC");
  return figures;
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("kornix-growth-bench-" + std::to_string(::getpid()));
  const fs::path small = root / "100000";
  const fs::path million = root / "1000000";
  const fs::path fourMillion = root / "4000000";
  bench::generateCatalog(small, {100'000, catalog::CollectorLevel, 7});
  measure(small, 100'000);
  fs::remove_all(small);
  bench::generateCatalog(million, {1'000'000, catalog::CollectorLevel, 7});
  const Figures one = measure(million, 1'000'000);
  bench::repeatCatalog(million, fourMillion, 4);
  fs::remove_all(million);
  const Figures four = measure(fourMillion, 4'000'000);
  fs::remove_all(root);
  std::printf("(the peaks count the benchmark's own, %.1f MB, as a floor)\n", bench::ownPeakKilobytes() / 1024.0);
  std::printf("4,000,000 against 1,000,000 entries: reindex %.2f times the time, %.2f times the memory; listing %.2f "
              "times the time (goal at most 4.4), %.2f times the memory\n",
              four.reindex.seconds / one.reindex.seconds,
              static_cast<double>(four.reindex.peakKilobytes) / one.reindex.peakKilobytes,
              four.listing.seconds / one.listing.seconds,
              static_cast<double>(four.listing.peakKilobytes) / one.listing.peakKilobytes);
  return 0;
}
