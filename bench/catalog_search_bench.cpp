// Figures for the search and the reports on generated catalogues, each beside its yardstick measured in the same
// run:
// - a non-indexed search whose TITLE criterion matches nothing, beside a plain loop that reads the same DAT file
//   in 1 MiB blocks and looks for the same text in the TITLE of every entry in use with memmem; on 100,000 and
//   1,000,000 entries at COLLECTOR and on 100,000 at PROFESSIONAL. The whole program on the scripted backend
//   twice: in this process from the keys of the search screen to "NO OTHER MATCHES FOUND" (the catalogue opened
//   before), beside the loop in this process; and as a process of its own from start to exit, with its peak
//   RSS, beside the loop as a process of its own (this program with `--plain-loop`), the two run by turns;
// - a DISK report of every entry in title order through the alphabetical listing (whole program), beside sqlite3
//   writing the same rows ORDER BY title into a file, with and without an index on the title, and writing the
//   report's own text from them without an index (the same bytes as the listing's file but for the total line),
//   the four run by turns;
// - an indexed search for a title prefix: index pages read until the first match is shown, beside the height
//   of the title index.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_record.h"
#include "platform/record_file.h"
#include "search/search_screen.h"
#include "startup/startup_sequence.h"
#include "state/program_state.h"
#include "support/bench_tools.h"
#include "support/catalog_generator.h"
#include "support/program_runs.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"

namespace {

namespace fs = std::filesystem;
using namespace kornix;
using bench::buildDirectory;
using bench::Clock;
using bench::fileText;
using bench::require;
using bench::Run;
using bench::runKornix;
using bench::runProgram;
using bench::secondsSince;
using bench::writeFile;

constexpr int Repeats = 3;
constexpr int ScanRounds = 7;  // a scan takes a tenth of a second, which a busy machine easily upsets
const std::string Absent = "QQQQ";  // in no generated title

struct InProcess {
  double seconds = 0;
  std::uint64_t indexPagesRead = 0;
  std::string row4;
  std::string row18;
};

// The whole program in this process on the scripted backend: the catalogue opened as at start-up, then the
// search screen takes `keys` until they run out, which is when the program waits for the next key.
InProcess runOnSearchScreen(const fs::path& directory, const std::string& keys) {
  const fs::path previous = fs::current_path();
  fs::current_path(directory);
  terminal::ScriptedTerminal terminal(terminal::parseKeyScript(keys));
  terminal::Console console(terminal);
  InProcess run;
  {
    state::ProgramState state(console, state::Platform{});
    startup::programStart(state);
    const std::uint64_t before = state.indexes.engine().pageReads();
    const auto start = Clock::now();
    try {
      search::runSearchScreen(state);
    } catch (const terminal::InputExhausted&) {
    }
    run.seconds = secondsSince(start);
    run.indexPagesRead = state.indexes.engine().pageReads() - before;
    run.row4 = console.screen().shownRow(4);
    run.row18 = console.screen().shownRow(18);
    state.indexes.close();
    state.closeFiles();
  }
  fs::current_path(previous);
  return run;
}

// The yardstick of the search: the entries in use whose TITLE holds `text`, read from the DAT file as it lies.
double plainLoopSeconds(const fs::path& datFile, const std::string& text, long& found) {
  constexpr std::size_t RecordLength = catalog::DatRecordLength;
  const std::size_t TitleOffset = catalog::fieldLocation(catalog::Field::Title).offset;
  const std::size_t TitleWidth = catalog::fieldLocation(catalog::Field::Title).width;
  constexpr std::size_t StatusOffset = catalog::DatStatusOffset;
  const auto start = Clock::now();
  const int fd = ::open(datFile.c_str(), O_RDONLY);
  require(fd >= 0, "opening the DAT file");
  std::vector<char> block(RecordLength * 5243);  // about 1 MiB of whole records
  found = 0;
  ssize_t got;
  while ((got = ::read(fd, block.data(), block.size())) > 0) {
    for (std::size_t at = 0; at + RecordLength <= static_cast<std::size_t>(got); at += RecordLength) {
      const char* record = block.data() + at;
      const int status = static_cast<unsigned char>(record[StatusOffset]) | record[StatusOffset + 1] << 8;
      if (status == 2 && ::memmem(record + TitleOffset, TitleWidth, text.data(), text.size())) ++found;
    }
  }
  ::close(fd);
  return secondsSince(start);
}

struct Timed {
  double seconds;
};

template <typename Result>
void keepFaster(std::optional<Result>& fastest, const Result& next) {
  if (!fastest || next.seconds < fastest->seconds) fastest = next;
}

// The plain loop as a process of its own: this program started with `--plain-loop FILE TEXT`, which fails unless
// nothing is found.
int plainLoopProcess(const char* datFile, const std::string& text) {
  long found = 0;
  plainLoopSeconds(datFile, text, found);
  return found == 0 ? 0 : 1;
}

void benchmarkScan(const fs::path& directory, const char* name) {
  long found = 0;
  const Timed loop =
      bench::fastestOf(Repeats, [&] { return Timed{plainLoopSeconds(directory / "VIDEOS.DAT", Absent, found)}; });
  require(found == 0, "a criterion that matches nothing");
  const InProcess search = bench::fastestOf(Repeats, [&] { return runOnSearchScreen(directory, Absent + "{F8}"); });
  require(search.row18.find("NO OTHER MATCHES FOUND") != std::string::npos, "the search's end");
  std::optional<Run> process, loopProcess;
  for (int round = 0; round < ScanRounds; ++round) {
    keepFaster(process, runKornix(directory, "3" + Absent + "{F8}", "NO OTHER MATCHES FOUND"));
    keepFaster(loopProcess, runProgram(directory, {fs::read_symlink("/proc/self/exe").string(), "--plain-loop",
                                                   "VIDEOS.DAT", Absent}));
  }
  std::printf("%-32s keys to end %6.3f s  plain loop %6.3f s  ratio %4.2f | process %6.3f s, peak RSS %5ld KiB; "
              "plain loop process %6.3f s  ratio %4.2f\n",
              name, search.seconds, loop.seconds, search.seconds / loop.seconds, process->seconds,
              process->peakKilobytes, loopProcess->seconds, process->seconds / loopProcess->seconds);
}

// The rows the title index holds (entries in use or deleted, a title not blank), as tab-separated text.
std::size_t writeRows(const fs::path& directory, const fs::path& rows) {
  platform::RecordFile dat = platform::RecordFile::open((directory / "VIDEOS.DAT").string(), catalog::DatRecordLength);
  std::ofstream out(rows, std::ios::binary | std::ios::trunc);
  std::size_t count = 0;
  for (std::uint32_t entry = 1; entry <= dat.recordCount(); ++entry) {
    catalog::CatalogRecord record;
    record.setPart(catalog::RecordPart::Dat, dat.read(entry));
    if (record.status() != 2 && record.status() != 9) continue;
    const std::string title = record.field(catalog::Field::Title);
    if (title.find_first_not_of(' ') == std::string::npos) continue;
    out << entry << '\t' << title << '\t' << record.field(catalog::Field::Stars) << '\t'
        << record.field(catalog::Field::Director) << '\t' << record.field(catalog::Field::CatalogNo) << '\t'
        << record.field(catalog::Field::Renamable1) << '\t' << record.field(catalog::Field::Value) << '\n';
    ++count;
  }
  return count;
}

double sqliteSeconds(const fs::path& directory, const std::string& database, const std::string& script) {
  writeFile(directory / "script.sql", script);
  const auto start = Clock::now();
  const std::string command = "cd '" + directory.string() + "' && sqlite3 " + database + " < script.sql";
  require(std::system(command.c_str()) == 0, "sqlite3");
  return secondsSince(start);
}

// The listing's report file as sqlite3 writes it from the rows: the heading, each entry in the file form of the
// full entry layout at COLLECTOR, the total line (with thousands separators, without the mark of a total wider
// than its mask), every line ended by CR LF.
const std::string ReportText = R"(.mode list
.separator "" "\r\n"
.output report.txt
SELECT 'ALPHABETICAL LISTING OF ALL ENTRIES' || char(13, 10) || char(13, 10);
SELECT printf('%-38.38s - %-38.38s' || char(13, 10) || char(13, 10) || '   DIRECTOR: %s                ' ||
              char(13, 10) || '       NOTE: %s' || char(13, 10) ||
              '  CATALOG #: %s    ENTRY NUMBER:  %d     VALUE: $%s' || char(13, 10) || '%.79c',
              title, stars, director, note, catno, entry, value, '-')
  FROM videos ORDER BY title, entry;
SELECT printf('TOTAL VALUE: $%,d.%02d', CAST(total AS INTEGER), CAST(round(total * 100) AS INTEGER) % 100)
  FROM (SELECT sum(CAST(value AS REAL)) AS total FROM videos);
.output stdout
)";

// Where the last line of a file of lines ended by CR LF begins.
std::uintmax_t lastLineStart(const fs::path& file) {
  const std::uintmax_t size = fs::file_size(file);
  const std::uintmax_t tail = std::min<std::uintmax_t>(size, 256);
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - tail));
  std::string end(tail, '\0');
  in.read(end.data(), static_cast<std::streamsize>(tail));
  const std::size_t before = end.rfind("\r\n", end.size() < 3 ? 0 : end.size() - 3);
  return before == std::string::npos ? size - tail : size - tail + before + 2;
}

// Whether two files hold the same bytes up to their last lines.
bool sameBeforeLastLine(const fs::path& a, const fs::path& b) {
  std::uintmax_t left = lastLineStart(a);
  if (left != lastLineStart(b)) return false;
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::string one(1 << 20, '\0');
  std::string other(one.size(), '\0');
  while (left > 0) {
    const auto block = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, one.size()));
    first.read(one.data(), block);
    second.read(other.data(), block);
    if (one.compare(0, static_cast<std::size_t>(block), other, 0, static_cast<std::size_t>(block)) != 0) return false;
    left -= static_cast<std::uintmax_t>(block);
  }
  return true;
}

void benchmarkAlphabeticalReport(const fs::path& directory) {
  const auto reindexStart = Clock::now();
  runProgram(directory, {(buildDirectory() / "kornix-utility").string(), "reindex"});
  const double reindex = secondsSince(reindexStart);
  {
    state::SettingsFile settings = state::SettingsFile::open((directory / "KORNIX.KXF").string());
    settings.setIndexSwitch(1);
  }
  const std::size_t rows = writeRows(directory, directory / "rows.tsv");
  const std::string table =
      "CREATE TABLE videos(entry INTEGER PRIMARY KEY, title TEXT, stars TEXT, director TEXT, catno TEXT,"
      " note TEXT, value TEXT);\n.mode tabs\n.import rows.tsv videos\n";
  for (const char* database : {"videos.db", "indexed.db"}) fs::remove(directory / database);
  sqliteSeconds(directory, "videos.db", table);
  sqliteSeconds(directory, "indexed.db", table + "CREATE INDEX by_title ON videos(title, entry);\n");

  const std::string sortedRows = ".once sorted.txt\nSELECT * FROM videos ORDER BY title, entry;\n";
  std::optional<Run> listing;
  std::optional<Timed> unindexed, indexed, reportText;
  for (int round = 0; round < Repeats; ++round) {
    keepFaster(listing, runKornix(directory, "3{F2}{F2}{F2}{F4}{Enter}{F1}", "NO OTHER MATCHES FOUND"));
    keepFaster(unindexed, Timed{sqliteSeconds(directory, "videos.db", sortedRows)});
    keepFaster(indexed, Timed{sqliteSeconds(directory, "indexed.db", sortedRows)});
    keepFaster(reportText, Timed{sqliteSeconds(directory, "videos.db", ReportText)});
  }
  const std::size_t reportLines = static_cast<std::size_t>(
      std::count(std::istreambuf_iterator<char>(std::ifstream(directory / "VIDEO.DOC", std::ios::binary).rdbuf()),
                 std::istreambuf_iterator<char>(), '\n'));
  const bool sameText = sameBeforeLastLine(directory / "VIDEO.DOC", directory / "report.txt");

  std::printf("alphabetical DISK report of %zu entries (%zu lines): %.3f s (indexes rebuilt beforehand in %.3f s)\n",
              rows, reportLines, listing->seconds, reindex);
  std::printf("  sqlite3 ORDER BY title into a file: %.3f s without an index (ratio %.2f), %.3f s with one (ratio "
              "%.2f); peak RSS of kornix %ld KiB\n",
              unindexed->seconds, listing->seconds / unindexed->seconds, indexed->seconds,
              listing->seconds / indexed->seconds, listing->peakKilobytes);
  std::printf("  sqlite3 writing the report's own text ORDER BY title without an index: %.3f s (ratio %.2f); the same "
              "bytes but the total line: %s\n",
              reportText->seconds, listing->seconds / reportText->seconds, sameText ? "yes" : "NO");
}

// The height of an index: pages from the root down its leftmost path to a leaf.
int indexHeight(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  auto word = [&in](std::uint32_t page, std::uint32_t offset) {
    unsigned char bytes[4] = {};
    in.seekg(static_cast<std::streamoff>(page) * 512 + offset);
    in.read(reinterpret_cast<char*>(bytes), 4);
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
  };
  int height = 1;
  for (std::uint32_t page = word(0, 0); (page = word(page, 4)) != 0;) ++height;
  return height;
}

// The indexed search from the search screen until the first match waits on the result screen.
void benchmarkIndexedSearch(const fs::path& directory, const std::string& prefix) {
  const InProcess run = runOnSearchScreen(directory, prefix + "{F6}");
  require(run.row4.substr(7).rfind(prefix, 0) == 0, "the first match shown");
  std::printf("indexed search for the title prefix \"%s\": first match after %llu index page reads (%.4f s); the title "
              "index has %d levels\n",
              prefix.c_str(), static_cast<unsigned long long>(run.indexPagesRead), run.seconds,
              indexHeight(directory / "VIDEOS01.NDX"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--plain-loop") return plainLoopProcess(argv[2], argv[3]);
  const bool scansOnly = argc == 2 && std::string(argv[1]) == "--scans";  // the search figures without the rest
  const fs::path root = fs::temp_directory_path() / ("kornix-search-bench-" + std::to_string(::getpid()));
  struct Catalogue {
    const char* name;
    std::uint32_t entries;
    int level;
  };
  const Catalogue catalogues[] = {{"100,000 entries at COLLECTOR", 100'000, catalog::CollectorLevel},
                                  {"1,000,000 entries at COLLECTOR", 1'000'000, catalog::CollectorLevel},
                                  {"100,000 entries at PROFESSIONAL", 100'000, catalog::ProfessionalLevel}};
  for (const Catalogue& catalogue : catalogues) {
    const fs::path directory = root / (std::to_string(catalogue.entries) + "-" + std::to_string(catalogue.level));
    bench::generateCatalog(directory, {catalogue.entries, catalogue.level, 7});
    benchmarkScan(directory, catalogue.name);
  }
  if (scansOnly) {
    fs::remove_all(root);
    return 0;
  }
  const fs::path million = root / ("1000000-" + std::to_string(catalog::CollectorLevel));
  benchmarkAlphabeticalReport(million);
  benchmarkIndexedSearch(million, "Silent River");
  fs::remove_all(root);
  return 0;
}
