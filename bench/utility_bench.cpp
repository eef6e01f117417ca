// Figures for kornix-utility on a generated catalogue of 1,000,000 entries: the rebuild of the three indexes
// from the data file to the index files on disk, beside GNU sort of the three key columns (already extracted
// to files) in the same run; export to CSV; import from it into an empty catalogue, indexes off and on, beside
// sqlite3 importing the same CSV into a table.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/data_files.h"
#include "index/index_keys.h"
#include "platform/drive_map.h"
#include "support/bench_tools.h"
#include "support/catalog_generator.h"
#include "support/temporary_directory.h"
#include "utility/edits/index_switch.h"
#include "utility/export/catalog_export.h"
#include "utility/import/catalog_import.h"
#include "utility/reindex/reindex.h"

namespace {

namespace fs = std::filesystem;
using kornix::bench::Clock;
using kornix::bench::gnuSortSeconds;
using kornix::bench::programSeconds;
using kornix::bench::require;
using kornix::bench::secondsSince;

constexpr std::uint32_t Entries = 1'000'000;
constexpr int Level = kornix::catalog::ProfessionalLevel;
constexpr int ExportRounds = 3;




// The key column of each index member, one 40-byte key a line, as the rebuild takes them from the data file.
std::vector<fs::path> extractKeyColumns(const fs::path& dir) {
  kornix::catalog::DataFiles data;
  data.open(kornix::catalog::deriveCatalogNames("VIDEOS.DAT"), kornix::catalog::CollectorLevel, {});
  std::vector<fs::path> files;
  std::vector<std::ofstream> outs;
  for (int member = 1; member <= 3; ++member) {
    files.push_back(dir / ("keys" + std::to_string(member) + ".txt"));
    outs.emplace_back(files.back(), std::ios::binary);
  }
  for (std::uint32_t entry = 1; entry <= data.recordCount(); ++entry) {
    const kornix::catalog::CatalogRecord record = data.read(entry);
    if (record.status() != 2 && record.status() != 9) continue;
    for (int member = 1; member <= 3; ++member) {
      const std::string key = record.field(kornix::index::keyField(member));
      if (!kornix::index::isBlankKey(key)) outs[static_cast<std::size_t>(member - 1)] << key << '\n';
    }
  }
  return files;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// kornix-utility export as a process of its own, beside sqlite3 writing the same rows (a table made from the
// export's CSV) as CSV into a file (.mode csv, .once), by turns; the best of each. The export's time includes
// making its file durable and renaming it into place; sqlite3's does not sync.
void compareExportWithSqlite(const fs::path& source, const fs::path& csv) {
  const fs::path directory = csv.parent_path();
  const fs::path utility = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kornix-utility";
  const fs::path load = directory / "load.sql";
  std::ofstream(load) << ".import --csv " << csv.string() << " catalog\n";
  fs::remove(directory / "catalog.db");
  programSeconds(directory, {"sqlite3", "catalog.db"}, load);
  const fs::path write = directory / "write.sql";
  std::ofstream(write) << ".mode csv\n.headers on\n.once sqlite.csv\nSELECT * FROM catalog;\n";

  double kornix = 1e9;
  double sqlite = 1e9;
  for (int round = 0; round < ExportRounds; ++round) {
    kornix = std::min(kornix, programSeconds(source, {utility.string(), "export", (directory / "utility.csv").string()}));
    sqlite = std::min(sqlite, programSeconds(directory, {"sqlite3", "catalog.db"}, write));
  }
  std::printf("kornix-utility export, whole process, best of %d: %.3f s for %.0f MB\n", ExportRounds, kornix,
              static_cast<double>(fs::file_size(directory / "utility.csv")) / 1e6);
  std::printf("  sqlite3 .mode csv .once of the same rows, best of %d: %.3f s for %.0f MB   ratio export / sqlite3 %.2f "
              "(goal at most 1)\n",
              ExportRounds, sqlite, static_cast<double>(fs::file_size(directory / "sqlite.csv")) / 1e6, kornix / sqlite);
  require(sameBytes(csv, directory / "utility.csv"), "the export as a process writing the same CSV");
}

constexpr int Runs = 3;

// The processor time (user and system, every thread) used so far by this process or by its waited-for children.
double processorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A time measured, and the processor time it took (which a machine busy with other work changes less).
struct Timed {
  double seconds = 1e9;
  double processor = 0;
  void keepFaster(double wall, double used) {
    if (wall < seconds) *this = {wall, used};
  }
};

struct ImportTimes {
  std::uint32_t entries = 0;
  Timed indexesOff;
  Timed indexesOn;
  Timed sqlite;
};

// One import of the CSV into a new empty catalogue at `directory`, with the indexes off or on (built empty).
void timeImport(Timed& fastest, const fs::path& directory, const fs::path& csv,
                const kornix::platform::DriveMap& drives, bool indexesOn, std::uint32_t& entries) {
  fs::remove_all(directory);
  kornix::bench::generateCatalog(directory, {0, Level, 1});
  kornix::testing::CurrentDirectory inTarget(directory);
  if (indexesOn) {
    kornix::utility::reindexCatalog(drives);
    kornix::utility::switchIndexes(drives, true);
  }
  const double processor = processorSeconds(RUSAGE_SELF);
  const auto start = Clock::now();
  entries = kornix::utility::importCatalog(drives, csv.string()).entries;
  fastest.keepFaster(secondsSince(start), processorSeconds(RUSAGE_SELF) - processor);
}

// sqlite3 importing the same CSV into a new table of a new database.
void timeSqliteImport(Timed& fastest, const fs::path& directory, const fs::path& csv) {
  fs::remove_all(directory);
  fs::create_directories(directory);
  const fs::path script = directory / "import.sql";
  std::ofstream(script) << ".mode csv\n.import '" << csv.string() << "' videos\n";
  const double processor = processorSeconds(RUSAGE_CHILDREN);
  const double wall = programSeconds(directory, {"sqlite3", "videos.db"}, script);
  fastest.keepFaster(wall, processorSeconds(RUSAGE_CHILDREN) - processor);
}

// Our import and sqlite3's by turns, the fastest of each kept; the catalogue imported with the indexes off
// stays at `target`.
ImportTimes benchmarkImport(const fs::path& target, const fs::path& csv, const kornix::platform::DriveMap& drives) {
  ImportTimes times;
  const fs::path indexed = target.parent_path() / "indexed";
  const fs::path database = target.parent_path() / "sqlite";
  for (int run = 0; run < Runs; ++run) {
    timeSqliteImport(times.sqlite, database, csv);
    timeImport(times.indexesOn, indexed, csv, drives, true, times.entries);
    timeImport(times.indexesOff, target, csv, drives, false, times.entries);
  }
  return times;
}

}  // namespace

int main() {
  kornix::testing::TemporaryDirectory scratch;
  const fs::path source = scratch.path() / "source";
  const fs::path target = scratch.path() / "target";
  fs::create_directories(target);
  kornix::platform::DriveMap drives;

  const auto generateStart = Clock::now();
  kornix::bench::generateCatalog(source, {Entries, Level, 42});
  std::printf("generated catalogue:  %u entries at level %d in %.2f s\n", Entries, Level, secondsSince(generateStart));

  kornix::testing::CurrentDirectory inSource(source);
  const std::vector<fs::path> columns = extractKeyColumns(scratch.path());
  double sortSeconds = 0;
  for (const fs::path& column : columns) sortSeconds += gnuSortSeconds(column, column.string() + ".sorted");

  const auto rebuildStart = Clock::now();
  const kornix::utility::ReindexResult rebuilt = kornix::utility::reindexCatalog(drives);
  const double rebuildSeconds = secondsSince(rebuildStart);
  std::printf("reindex:              %.3f s for %zu + %zu + %zu keys, DAT file to three durable index files\n",
              rebuildSeconds, rebuilt.indexes[0].keys, rebuilt.indexes[1].keys, rebuilt.indexes[2].keys);
  std::printf("GNU sort --parallel=1 of the three key columns: %.3f s   ratio reindex / sort %.2f (goal at most 0.5)\n",
              sortSeconds, rebuildSeconds / sortSeconds);

  const fs::path csv = scratch.path() / "catalog.csv";
  const auto exportStart = Clock::now();
  const std::uint32_t exported = kornix::utility::exportCatalogToFile(drives, csv.string());
  const double exportSeconds = secondsSince(exportStart);
  std::printf("export:               %.0f entries per second (%u entries, %.2f s, %.0f MB of CSV)\n",
              exported / exportSeconds, exported, exportSeconds, static_cast<double>(fs::file_size(csv)) / 1e6);
  compareExportWithSqlite(source, csv);

  const ImportTimes imported = benchmarkImport(target, csv, drives);
  require(sameBytes(source / "VIDEOS.DAT", target / "VIDEOS.DAT") && sameBytes(source / "VIDEOS.DA2", target / "VIDEOS.DA2") &&
              sameBytes(source / "VIDEOS.DA3", target / "VIDEOS.DA3"),
          "the round trip to identical data files");
  std::printf("import of %u rows into an empty catalogue, the best of %d runs each (ours: reading and checking the "
              "CSV, the journal, the data files, the control file and the indexes made durable; sqlite3: .import of "
              "the same CSV into a new table, committed):\n",
              imported.entries, Runs);
  for (const auto& [name, ours] : {std::pair{"indexes off", imported.indexesOff}, std::pair{"indexes on ", imported.indexesOn}}) {
    std::printf("  %s: %.3f s   sqlite3 .import: %.3f s   ratio %.2f (goal at most 1); processor time %.2f s "
                "against %.2f s\n",
                name, ours.seconds, imported.sqlite.seconds, ours.seconds / imported.sqlite.seconds, ours.processor,
                imported.sqlite.processor);
  }
  return 0;
}
