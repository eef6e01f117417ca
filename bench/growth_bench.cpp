// How the costs grow with the catalogue: on 100,000, 1,000,000 and 4,000,000 entries at COLLECTOR (the largest
// the 1,000,000 entries four times over, the count set to match), the wall time and peak RSS of
// - `kornix-utility reindex`, the three indexes rebuilt from the DAT file, as a process of its own;
// - kornix writing the alphabetical DISK listing by title of every entry (start to exit, scripted backend).
// Each is the faster of two runs; at the end the growth from 1,000,000 to 4,000,000 entries.
#include <unistd.h>

#include <cstdint>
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

struct Figures {
  Run reindex;
  Run listing;
};

Figures measure(const fs::path& directory, std::uint32_t entries) {
  Figures figures;
  figures.reindex = bench::fastestOf(Repeats, [&] { return bench::runUtility(directory, {"reindex"}); });
  state::SettingsFile::open((directory / state::SettingsFile::FileName).string()).setIndexSwitch(1);
  figures.listing = bench::fastestOf(Repeats, [&] {
    return bench::runKornix(directory, "3{F2}{F2}{F2}{F4}{Enter}{F1}", "NO OTHER MATCHES FOUND");
  });
  std::printf("%9u entries: reindex %7.3f s, peak RSS %7.1f MB | alphabetical DISK listing %7.3f s, peak RSS %7.1f MB\n",
              entries, figures.reindex.seconds, figures.reindex.peakKilobytes / 1024.0, figures.listing.seconds,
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
