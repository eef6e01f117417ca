// Figures for saving entries from the form: saves per second with the indexes on and off, and what one save
// costs in writes, flushes and index pages. Each save is the form's own (`saveEntry` in `NewEntry` at level
// PROFESSIONAL, TITLE, STAR(s) and DIRECTOR typed), without the key handling around it. Beside it, in the same
// run and directory, sqlite3 committing one row at a time into a table with three indexed text columns
// (journal_mode DELETE and WAL, synchronous FULL): what a durable commit of that shape costs on this disk; and
// DELETE with synchronous EXTRA, which also flushes the directory once the journal is gone, so that a commit,
// like a save, survives a power cut that follows it at once. A save flushes its files side by side, so its
// flushes are counted from every thread.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalog/catalog_names.h"
#include "form/entry_save.h"
#include "form/field_slots.h"
#include "ndx/bulk_build.h"
#include "state/program_state.h"
#include "support/bench_tools.h"
#include "terminal/console.h"
#include "terminal/scripted_terminal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kornix;

constexpr int TimedSaves = 5'000;
constexpr int CountedSaves = 200;
constexpr int SqliteCommits = 1'000;

// System calls counted while `counting` is on, by the kind of file they go to (a save flushes its files side by
// side, on threads of its own).
enum Kind { Data, Control, Index, Journal, Directory, Other, Kinds };
struct Calls {
  std::array<std::atomic<long>, Kinds> writes{};
  std::array<std::atomic<long>, Kinds> flushes{};

  void clear() {
    for (std::atomic<long>& count : writes) count = 0;
    for (std::atomic<long>& count : flushes) count = 0;
  }
};
std::atomic<bool> counting = false;
Calls calls;

// Resolves the descriptor to its path through /proc/self/fd and sorts it by the last four
// characters, case included: a path ending in VIDEOS01.NDX gives Index. readlink writes no
// terminating zero, hence the explicit length; a failed lookup counts as Other.
Kind kindOf(int fd) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  if (length <= 0) return Other;
  const std::string path(target, static_cast<std::size_t>(length));
  const std::string extension = path.size() > 4 ? path.substr(path.size() - 4) : "";
  if (extension == ".DAT" || extension == ".DA2" || extension == ".DA3") return Data;
  if (extension == ".KXR") return Control;
  if (extension == ".NDX") return Index;
  if (extension == ".KXJ") return Journal;
  if (std::filesystem::is_directory(path)) return Directory;
  return Other;
}

// RTLD_NEXT looks the name up past this program, where the C library's own function is found.
// Calling `pwrite` or `fsync` by name inside the wrappers below would come straight back to them.
template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Defined in the program with C linkage, this takes the place of the C library's function for
// calls bound at run time. It must stay outside the unnamed namespace, which would hide it from
// the linker. The count comes before the call, so a failed or short write counts too.
extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (counting) ++calls.writes[kindOf(fd)];
  return next(fd, buffer, count, offset);
}
// Code built for 64-bit file offsets calls this name instead. Passing it on to `pwrite` counts the
// call once.
extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) { return pwrite(fd, buffer, count, offset); }
extern "C" int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  if (counting) ++calls.flushes[kindOf(fd)];
  return next(fd);
}
extern "C" int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  if (counting) ++calls.flushes[kindOf(fd)];
  return next(fd);
}

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "form_bench: %s failed\n", what);
    std::exit(1);
  }
}

// A fresh catalogue at level PROFESSIONAL with three empty indexes, opened as the start-up sequence opens it.
struct Catalogue {
  explicit Catalogue(const fs::path& directory, bool indexesOn)
      : terminal({}), console(terminal), state(console, {}) {
    // The path must be absolute: from the second catalogue on, the current directory is the very
    // one deleted here. The relative file names below rely on the new one.
    fs::remove_all(directory);
    fs::create_directories(directory);
    fs::current_path(directory);
    for (const char* name : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
      ndx::BulkBuilder builder(name, {40, 0, false, "KEY"});
      require(builder.finish() == ndx::status::Ok, "building an index");
    }
    state.settings.dataFileName = "VIDEOS.DAT";
    state.settings.indexSwitch = indexesOn ? 1 : 0;
    state.catalog.names = catalog::deriveCatalogNames(state.settings.dataFileName);
    require(state.indexes.reopen("VIDEOS.DAT", state.settings.indexSwitch).outcome == index::IndexSet::Outcome::Opened,
            "opening the indexes");
    state.catalog.control.open(state.catalog.names.controlFile);
    state.catalog.control.setLevel(5);
    state.catalog.level = 5;
    state.catalog.dataFiles.open(state.catalog.names, 5, state.platform.drives);
    state.form.setMode(state::FormMode::NewEntry);
  }
  ~Catalogue() {
    state.indexes.close();
    state.closeFiles();
  }

  void type(catalog::Field field, const std::string& text) {
    const form::FieldSlot& slot = form::slotOf(field);
    for (std::size_t i = 0; i < text.size(); ++i) {
      state.form.grid.set(slot.gridRow(), slot.firstColumn + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
    }
  }
  // Multiplying by 7919 modulo 100,003 scatters the titles instead of adding them in order: n = 12
  // gives 95028, n = 13 gives 2944. The two numbers share no factor, so no title repeats for n up
  // to 100,003. Stars repeat after 977 saves and directors after 131.
  void save(int n) {
    type(catalog::Field::Title, "TITLE " + std::to_string(n * 7919 % 100'003));
    type(catalog::Field::Stars, "STAR " + std::to_string(n % 977));
    type(catalog::Field::Director, "DIRECTOR " + std::to_string(n % 131));
    require(form::saveEntry(state) == form::SaveOutcome::Saved, "a save");
  }

  terminal::ScriptedTerminal terminal;
  terminal::Console console;
  state::ProgramState state;
};

// The clock runs from after the catalogue is opened until before it is closed, so the rate covers
// the saves alone, from an empty catalogue up to 5,000 entries.
double savesPerSecond(const fs::path& directory, bool indexesOn) {
  Catalogue catalogue(directory, indexesOn);
  const auto start = Clock::now();
  for (int n = 1; n <= TimedSaves; ++n) catalogue.save(n);
  return TimedSaves / std::chrono::duration<double>(Clock::now() - start).count();
}

void reportCosts(const fs::path& directory, bool indexesOn) {
  Catalogue catalogue(directory, indexesOn);
  for (int n = 1; n <= 1000; ++n) catalogue.save(n);  // an index of some height first
  const std::uint64_t readsBefore = catalogue.state.indexes.engine().pageReads();
  calls.clear();
  counting = true;
  for (int n = 1001; n <= 1000 + CountedSaves; ++n) catalogue.save(n);
  counting = false;
  const auto per = [](long total) { return static_cast<double>(total) / CountedSaves; };
  long flushes = 0;
  for (const long kind : calls.flushes) flushes += kind;
  std::printf("  one save, indexes %s: %.2f data-record writes, %.2f control writes, %.2f index page writes, "
              "%.2f journal writes, %.2f flushes (data %.2f, control %.2f, index %.2f, journal %.2f: made durable and "
              "cleared, directory %.2f; goal at most 9), %.2f index page reads\n",
              indexesOn ? "on " : "off", per(calls.writes[Data]), per(calls.writes[Control]), per(calls.writes[Index]),
              per(calls.writes[Journal]), per(flushes), per(calls.flushes[Data]), per(calls.flushes[Control]),
              per(calls.flushes[Index]), per(calls.flushes[Journal]), per(calls.flushes[Directory]),
              per(static_cast<long>(catalogue.state.indexes.engine().pageReads() - readsBefore)));
}

// Milliseconds a commit of one row of three indexed text columns takes sqlite3 in `journalMode` at
// `synchronous`: a script of `SqliteCommits` inserts, each its own transaction, less the same script without them.
double sqliteCommitMilliseconds(const fs::path& directory, const std::string& journalMode,
                                const std::string& synchronous = "FULL") {
  const auto run = [&](int commits) {
    fs::remove_all(directory);
    fs::create_directories(directory);
    const fs::path script = directory / "commits.sql";
    std::FILE* out = std::fopen(script.c_str(), "w");
    require(out != nullptr, "writing the sqlite3 script");
    std::fprintf(out, "PRAGMA journal_mode=%s;\nPRAGMA synchronous=%s;\n", journalMode.c_str(), synchronous.c_str());
    std::fprintf(out, "CREATE TABLE entries(id INTEGER PRIMARY KEY, title TEXT, stars TEXT, director TEXT);\n"
                      "CREATE INDEX by_title ON entries(title);\nCREATE INDEX by_stars ON entries(stars);\n"
                      "CREATE INDEX by_director ON entries(director);\n");
    for (int n = 1; n <= commits; ++n) {
      std::fprintf(out, "INSERT INTO entries VALUES(%d, 'TITLE %d', 'STAR %d', 'DIRECTOR %d');\n", n, n * 7919 % 100'003,
                   n % 977, n % 131);
    }
    std::fclose(out);
    return bench::programSeconds(directory, {"sqlite3", "videos.db"}, script);
  };
  struct Seconds {
    double seconds;
  };
  const double setup = bench::fastestOf(3, [&] { return Seconds{run(0)}; }).seconds;
  const double commits = bench::fastestOf(3, [&] { return Seconds{run(SqliteCommits)}; }).seconds;
  return (commits - setup) * 1000.0 / SqliteCommits;
}

}  // namespace

int main() {
  const fs::path home = fs::current_path();
  const fs::path directory = fs::temp_directory_path() / ("kornix-form-bench-" + std::to_string(::getpid()));
  std::printf("saving new entries at level PROFESSIONAL (%d saves, each one journaled change)\n", TimedSaves);
  std::printf("  indexes off: %.0f saves per second\n", savesPerSecond(directory, false));
  const double indexedSaves = savesPerSecond(directory, true);
  std::printf("  indexes on:  %.0f saves per second, %.3f ms a save\n", indexedSaves, 1000.0 / indexedSaves);
  const double deleteMode = sqliteCommitMilliseconds(directory, "DELETE");
  const double walMode = sqliteCommitMilliseconds(directory, "WAL");
  const double deleteExtra = sqliteCommitMilliseconds(directory, "DELETE", "EXTRA");
  std::printf("  sqlite3, one row of three indexed text columns a commit, synchronous FULL: journal_mode DELETE "
              "%.3f ms, WAL %.3f ms; a save with the indexes on takes %.2f times the DELETE-mode commit (goal at "
              "most 1)\n",
              deleteMode, walMode, 1000.0 / indexedSaves / deleteMode);
  std::printf("  sqlite3 journal_mode DELETE, synchronous EXTRA (its commit durable at once, as a save is): %.3f ms; "
              "a save takes %.2f times that\n",
              deleteExtra, 1000.0 / indexedSaves / deleteExtra);
  reportCosts(directory, false);
  reportCosts(directory, true);
  fs::current_path(home);
  fs::remove_all(directory);
  return 0;
}
