// Long runs: saves in a row from the new-entry form at level PROFESSIONAL, with the indexes on and off, and a
// search that reads every entry of a large catalogue, each on a thread whose stack is small, in a process of
// its own whose peak resident memory is measured at two sizes, the larger ten times the smaller. The memory
// stays flat; with the indexes on it grows only by the index pages the engine keeps in its cache (interior
// pages in preference, up to 16,384 of them and 512 leaves per index: page_file.cpp).
// The files lie in memory where the system has a file system there (/dev/shm): these runs measure the stack
// and the memory, and waiting for a disk to make each save durable would only make them long.
// `make soak` runs 10,000 and 100,000 saves and a scan of 100,000 and 1,000,000 entries (KORNIX_LONG_RUN_SAVES
// and KORNIX_LONG_RUN_SCAN give the larger sizes).
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "catalog/level.h"
#include "ndx/geometry.h"
#include "ndx/tree_check.h"
#include "soak/isolated_run.h"
#include "startup/program_loop.h"
#include "state/settings_file.h"
#include "support/catalog_generator.h"
#include "support/scenario.h"
#include "support/temporary_directory.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {
namespace {

constexpr std::size_t SmallStack = 256 * 1024;
constexpr long ShortRunSaves = 50'000;
constexpr long ShortRunScan = 100'000;
// Peak memory may grow by this much from a run to one of ten times the saves (allocator slack, no more)...
constexpr long SlackKiB = 512;
// ...and, with the indexes on, by this much for each index page the engine's cache may hold: the page, its
// place in the cache's list and map, the allocator's share.
constexpr long BytesPerCachedPage = 700;
constexpr long CachedLeavesPerIndex = 512;
constexpr long CachedInteriorPagesPerIndex = 16'384;
constexpr std::chrono::seconds Limit{1800};
constexpr const char* IndexFiles[] = {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"};

// The keys of the saves, made as they are taken: a script of a hundred thousand saves would itself weigh
// megabytes and hide what the program holds. Item 1 of the main menu, then each entry's TITLE, STAR(s),
// DIRECTOR and a field of pages 2 and 3, saved with F5; Esc leaves the form.
class SaveStream final : public terminal::Terminal {
 public:
  explicit SaveStream(long saves) : saves_(saves) { queue("1"); }

  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen&) override { return std::nullopt; }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override { return waitKey(screen); }
  terminal::KeyStroke waitKey(const terminal::Screen&) override {
    if (keys_.empty()) {
      if (saved_ == saves_ + 1) throw terminal::InputExhausted{};
      const std::string n = std::to_string(++saved_);
      queue(saved_ > saves_ ? "{Esc}"
                            : "T" + n + "{Down}S" + n + "{Down}D" + n + "{PgDn}C" + n + "{PgDn}U" + n + "{F5}");
    }
    const terminal::KeyStroke key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void finish(const terminal::Screen&) override {}

 private:
  void queue(const std::string& notation) {
    for (const terminal::ScriptItem& item : terminal::parseKeyScript(notation)) keys_.push_back(item.key);
  }

  long saves_;
  long saved_ = 0;
  std::deque<terminal::KeyStroke> keys_;
};

// The pages of an index file that the engine's cache may hold at most: its interior pages and its leaves, each
// up to the cache's share for them.
long cacheablePages(const char* index) {
  const std::vector<std::uint8_t> bytes = [&] {
    std::ifstream in(index, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  long interior = 0;
  long leaves = 0;
  for (std::size_t page = ndx::PageSize; page + ndx::PageSize <= bytes.size(); page += ndx::PageSize) {
    const bool hasChild = ndx::loadU32(&bytes[page + 4]) != 0;  // the first entry's child, behind the key count
    (hasChild ? interior : leaves) += 1;
  }
  return std::min(interior, CachedInteriorPagesPerIndex) + std::min(leaves, CachedLeavesPerIndex);
}

// The resident memory of this process now, in KiB.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Runs the catalogue program in the current directory on `keys`, on a thread whose stack is small: a stack
// that grew with the work done would overflow it.
void runOnSmallStack(terminal::Terminal& keys) {
  struct Run {
    terminal::Terminal& keys;
  } run{keys};
  const auto body = [](void* argument) -> void* {
    terminal::Console console(static_cast<Run*>(argument)->keys);
    startup::runProgram(console, {});
    return nullptr;
  };
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, SmallStack);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, body, &run);
  pthread_attr_destroy(&attributes);
  if (created != 0) throw std::runtime_error("no thread with a small stack");
  pthread_join(thread, nullptr);
}

struct Peak {
  long kib = 0;             // peak resident memory of the process that did the work
  long atStartKiB = 0;      // what it had when it began: the pages of the test process it was forked from
  long cacheablePages = 0;  // index pages the engine's cache may hold, at the end

  long grownKiB() const { return kib - atStartKiB; }
};

// The work of a long run: what is measured, then the check of what it left, which answers the index pages the
// engine's cache may hold or throws what is wrong. The check comes after the measurement: it holds every key
// of the indexes in memory.
struct LongWork {
  std::function<void(long size)> run;
  std::function<long(long size)> check;
};

// The work at one size in a process of its own, in a directory of its own (in memory where the system has
// /dev/shm); answers its peak memory.
Peak peakOf(const std::string& what, const LongWork& work, long size) {
  std::error_code error;
  const TemporaryDirectory directory(std::filesystem::is_directory("/dev/shm", error)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path());
  const IsolatedOutcome outcome = runIsolated(
      [&] {
        const long atStart = residentKiB();
        const CurrentDirectory here(directory.path());
        work.run(size);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long pages = work.check(size);
        return std::to_string(usage.ru_maxrss) + " " + std::to_string(atStart) + " " + std::to_string(pages);
      },
      Limit, false);
  if (!outcome.answered()) ADD_FAILURE() << what << ", " << size << ": " << outcome.summary() << ": " << outcome.report;
  Peak peak;
  std::istringstream(outcome.report) >> peak.kib >> peak.atStartKiB >> peak.cacheablePages;
  return peak;
}

long fromEnvironment(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value ? std::atol(value) : otherwise;
}

// The peak memory of the work at a size and at ten times that size: it grows by no more than the allocator's
// slack and the index pages the engine's cache may come to hold.
void expectFlat(const std::string& what, long larger, const LongWork& work) {
  const long smaller = larger / 10;
  const Peak atSmaller = peakOf(what, work, smaller);
  const Peak atLarger = peakOf(what, work, larger);
  const long cacheGrowthKiB = (atLarger.cacheablePages - atSmaller.cacheablePages) * BytesPerCachedPage / 1024;
  std::cout << what << ": peak resident memory " << atSmaller.kib << " KiB at " << smaller << ", " << atLarger.kib
            << " KiB at " << larger << "; grown from the start " << atSmaller.grownKiB() << " and "
            << atLarger.grownKiB() << " KiB; the index pages the cache may hold grew by " << cacheGrowthKiB << " KiB\n";
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer keeps freed memory in quarantine
  EXPECT_LE(atLarger.grownKiB() - atSmaller.grownKiB(), SlackKiB + cacheGrowthKiB) << what;
#endif
}

// Saves in a row at level PROFESSIONAL; the check: every entry in the files, every key in the indexes.
LongWork savesInARow(bool indexesOn) {
  const auto run = [indexesOn](long saves) {
    storeEntries(catalog::ProfessionalLevel, {});
    state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(indexesOn ? 1 : 0);
    if (indexesOn) utility::reindexCatalog(platform::DriveMap());
    SaveStream keys(saves);
    runOnSmallStack(keys);
  };
  const auto check = [indexesOn](long saves) {
    const auto records = std::filesystem::file_size("VIDEOS.DA3") / catalog::Da3RecordLength;
    if (records != static_cast<std::uintmax_t>(saves)) {
      throw std::runtime_error(std::to_string(records) + " entries saved of " + std::to_string(saves));
    }
    long pages = 0;
    for (const char* index : IndexFiles) {
      if (!indexesOn) continue;
      const ndx::TreeCheck tree = ndx::checkTree(index);
      if (!tree.sound() || tree.entries.size() != static_cast<std::size_t>(saves)) {
        throw std::runtime_error(std::string(index) + " holds " + std::to_string(tree.entries.size()) + " keys");
      }
      pages += cacheablePages(index);
    }
    return pages;
  };
  return {run, check};
}

class LongRun : public ::testing::TestWithParam<bool> {};

TEST_P(LongRun, SavesInARowOnASmallStackInMemoryThatOnlyTheIndexCacheGrows) {
  const bool indexesOn = GetParam();
  expectFlat(std::string("saves with the indexes ") + (indexesOn ? "on" : "off"),
             fromEnvironment("KORNIX_LONG_RUN_SAVES", ShortRunSaves), savesInARow(indexesOn));
}

INSTANTIATE_TEST_SUITE_P(Indexes, LongRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& on) { return on.param ? "On" : "Off"; });

// A search without the indexes whose TITLE criterion no entry holds reads every entry of a generated catalogue
// (generated before the measurement begins: the generator is no part of the program) to "NO OTHER MATCHES
// FOUND".
TEST(LongRun, ScanOfEveryEntryOnASmallStackInFlatMemory) {
  std::optional<ScenarioTerminal> keys;
  const auto run = [&](long entries) {
    bench::generateCatalog(".", {static_cast<std::uint32_t>(entries), catalog::CollectorLevel});
    keys.emplace("3QQQQ{F8}");
    runOnSmallStack(*keys);
  };
  const auto check = [&](long) {
    std::string shown;
    for (int row = 1; keys->waitingScreen() && row <= terminal::Screen::Rows; ++row) {
      shown += keys->waitingScreen()->shownRow(row);
    }
    if (shown.find("NO OTHER MATCHES FOUND") == std::string::npos) throw std::runtime_error("the scan did not end");
    return 0L;
  };
  expectFlat("a scan of entries", fromEnvironment("KORNIX_LONG_RUN_SCAN", ShortRunScan), {run, check});
}

}  // namespace
}  // namespace kornix::testing
