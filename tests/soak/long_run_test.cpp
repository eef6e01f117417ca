// Long runs: saves in a row from the new-entry form at level PROFESSIONAL, with the indexes on and off, on a
// thread whose stack is small, in a process of its own whose peak resident memory is measured at two sizes.
// With the indexes off the memory stays flat; with them on it grows only by the index pages the engine keeps
// in its cache (interior pages in preference, up to 16,384 of them and 512 leaves per index: page_file.cpp).
// The files lie in memory where the system has a file system there (/dev/shm): these runs measure the stack
// and the memory, and waiting for a disk to make each save durable would only make them long.
// `make soak` runs 10,000 and 100,000 saves (KORNIX_LONG_RUN_SAVES gives the larger; the smaller is a tenth).
#include <pthread.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <deque>
#include <iostream>
#include <optional>
#include <string>

#include "catalog/level.h"
#include "console/console.h"
#include "console/key_script.h"
#include "ndx/geometry.h"
#include "ndx/tree_check.h"
#include "soak/isolated_run.h"
#include "startup/program_loop.h"
#include "state/settings_file.h"
#include "support/temporary_directory.h"
#include "utility/reindex.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {
namespace {

constexpr std::size_t SmallStack = 256 * 1024;
constexpr long ShortRunSaves = 50'000;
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
class SaveStream final : public console::Terminal {
 public:
  explicit SaveStream(long saves) : saves_(saves) { queue("1"); }

  std::optional<console::KeyStroke> pollBusy(const console::Screen&) override { return std::nullopt; }
  std::optional<console::KeyStroke> pollIdle(const console::Screen& screen) override { return waitKey(screen); }
  console::KeyStroke waitKey(const console::Screen&) override {
    if (keys_.empty()) {
      if (saved_ == saves_ + 1) throw console::InputExhausted{};
      const std::string n = std::to_string(++saved_);
      queue(saved_ > saves_ ? "{Esc}" : "T" + n + "{Down}S" + n + "{Down}D" + n + "{PgDn}C" + n + "{PgDn}U" + n + "{F5}");
    }
    const console::KeyStroke key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void finish(const console::Screen&) override {}

 private:
  void queue(const std::string& notation) {
    for (const console::ScriptItem& item : console::parseKeyScript(notation)) keys_.push_back(item.key);
  }

  long saves_;
  long saved_ = 0;
  std::deque<console::KeyStroke> keys_;
};

struct SavesRun {
  long saves;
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

struct Peak {
  long kib = 0;             // peak resident memory of the process that saved
  long atStartKiB = 0;      // what it had when it began: the pages of the test process it was forked from
  long cacheablePages = 0;  // of the three indexes at the end

  long grownKiB() const { return kib - atStartKiB; }
};

void* saveOnThread(void* argument) {
  auto& run = *static_cast<SavesRun*>(argument);
  SaveStream keys(run.saves);
  console::Console console(keys);
  startup::runProgram(console, {});
  return nullptr;
}

// In a process of its own: the saves on a small stack, then the files checked; answers the peak resident
// memory and what the index pages came to.
Peak peakOfSaves(long saves, bool indexesOn) {
  std::error_code error;
  const TemporaryDirectory directory(std::filesystem::is_directory("/dev/shm", error)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path());
  const IsolatedOutcome outcome = runIsolated(
      [&] {
        const long atStart = residentKiB();
        const CurrentDirectory here(directory.path());
        storeEntries(catalog::ProfessionalLevel, {});
        state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(indexesOn ? 1 : 0);
        if (indexesOn) utility::reindexCatalog(console::DriveMap());

        SavesRun run{saves};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, SmallStack);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, saveOnThread, &run) != 0) throw std::runtime_error("no thread");
        pthread_attr_destroy(&attributes);
        pthread_join(thread, nullptr);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);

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
        return std::to_string(usage.ru_maxrss) + " " + std::to_string(atStart) + " " + std::to_string(pages);
      },
      Limit, false);
  if (!outcome.answered()) ADD_FAILURE() << saves << " saves: " << outcome.summary() << ": " << outcome.report;
  Peak peak;
  std::istringstream(outcome.report) >> peak.kib >> peak.atStartKiB >> peak.cacheablePages;
  return peak;
}

class LongRun : public ::testing::TestWithParam<bool> {};

TEST_P(LongRun, SavesInARowOnASmallStackInMemoryThatOnlyTheIndexCacheGrows) {
  const bool indexesOn = GetParam();
  const char* variable = std::getenv("KORNIX_LONG_RUN_SAVES");
  const long longer = variable ? std::atol(variable) : ShortRunSaves;
  const long shorter = longer / 10;
  const Peak atShorter = peakOfSaves(shorter, indexesOn);
  const Peak atLonger = peakOfSaves(longer, indexesOn);
  const long cacheGrowthKiB = (atLonger.cacheablePages - atShorter.cacheablePages) * BytesPerCachedPage / 1024;
  std::cout << "indexes " << (indexesOn ? "on" : "off") << ": peak resident memory " << atShorter.kib << " KiB after "
            << shorter << " saves, " << atLonger.kib << " KiB after " << longer << " saves; grown from the start "
            << atShorter.grownKiB() << " and " << atLonger.grownKiB() << " KiB; the index pages the cache may hold "
            << "grew by " << cacheGrowthKiB << " KiB\n";
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer keeps freed memory in quarantine
  EXPECT_LE(atLonger.grownKiB() - atShorter.grownKiB(), SlackKiB + cacheGrowthKiB);
#endif
}

INSTANTIATE_TEST_SUITE_P(Indexes, LongRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& on) { return on.param ? "On" : "Off"; });

}  // namespace
}  // namespace kornix::testing
