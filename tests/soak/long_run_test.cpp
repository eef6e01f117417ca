// Long runs: saves in a row from the new-entry form at level PROFESSIONAL with the indexes on, on a thread
// whose stack is small, in a process of its own whose peak resident memory is measured at two sizes; the
// memory must stay flat. `make soak` runs 10,000 and 100,000 saves (KORNIX_LONG_RUN_SAVES gives the larger;
// the smaller is a tenth of it).
#include <pthread.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <string>

#include "catalog/level.h"
#include "console/console.h"
#include "console/key_script.h"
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
constexpr long ShortRunSaves = 10'000;
// Peak memory may grow by this much from a run to one of ten times the saves (allocator slack, no more).
constexpr long FlatKiB = 1024;
constexpr std::chrono::seconds Limit{1800};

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
  std::string problems;
};

void* saveOnThread(void* argument) {
  auto& run = *static_cast<SavesRun*>(argument);
  SaveStream keys(run.saves);
  console::Console console(keys);
  startup::runProgram(console, {});
  return nullptr;
}

// In a process of its own: the saves on a small stack, then the files checked; answers the peak resident
// memory in KiB, or throws what is wrong.
long peakKiBOfSaves(long saves) {
  const TemporaryDirectory directory;
  const IsolatedOutcome outcome = runIsolated(
      [&] {
        const CurrentDirectory here(directory.path());
        storeEntries(catalog::ProfessionalLevel, {});
        state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(1);
        utility::reindexCatalog(console::DriveMap());

        SavesRun run{saves, ""};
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
        for (const char* index : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
          const ndx::TreeCheck tree = ndx::checkTree(index);
          if (!tree.sound() || tree.entries.size() != static_cast<std::size_t>(saves)) {
            throw std::runtime_error(std::string(index) + " holds " + std::to_string(tree.entries.size()) + " keys");
          }
        }
        return std::to_string(usage.ru_maxrss);
      },
      Limit, false);
  if (!outcome.answered()) ADD_FAILURE() << saves << " saves: " << outcome.summary() << ": " << outcome.report;
  return outcome.answered() ? std::stol(outcome.report) : 0;
}

TEST(LongRun, SavesInARowOnASmallStackWithFlatMemory) {
  const char* variable = std::getenv("KORNIX_LONG_RUN_SAVES");
  const long longer = variable ? std::atol(variable) : ShortRunSaves;
  const long shorter = longer / 10;
  const long shorterPeak = peakKiBOfSaves(shorter);
  const long longerPeak = peakKiBOfSaves(longer);
  std::cout << "peak resident memory: " << shorterPeak << " KiB after " << shorter << " saves, " << longerPeak
            << " KiB after " << longer << " saves (the test process's own pages included)\n";
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer keeps freed memory in quarantine
  EXPECT_LE(longerPeak - shorterPeak, FlatKiB);
#endif
}

}  // namespace
}  // namespace kornix::testing
