/*
 * Plays a seeded stream of keys to the programs over a generated catalogue and turns a broken
 * rule, a crash or a hang into a failure text. Each run happens in a child process, which builds
 * the catalogue from the seed, takes the turns and checks the files after each one. The parent
 * reads the typed keys back from a journal and, if the run failed, replays ever shorter lists of
 * them over the same catalogue to find a short one that fails alike. An empty text means success
 * throughout.
 */
#include "soak/random_use.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "platform/drive_map.h"
#include "soak/catalog_invariants.h"
#include "soak/delta_debugging.h"
#include "soak/program_sessions.h"
#include "soak/random_user.h"
#include "state/settings_file.h"
#include "support/temporary_directory.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {

namespace {

using terminal::ScriptItem;

constexpr std::size_t MostEntries = 40;
// ALIEN stands twice, so two draws in eight give it and catalogues tend to hold equal titles; the
// empty title and the one with leading blanks are drawn as often as any other single item.
constexpr std::array<const char*, 8> Titles = {"ALIEN", "Casablanca", "Zulu",  "Metropolis",
                                               "",      "Brazil",     "ALIEN", "  The Third Man"};
constexpr std::array<const char*, 5> Names = {"Bogart", "Bergman", "", "Lang", "Welles"};

// A run may take this long, and a second more for every 100 keys (a sanitizer build is several times slower).
constexpr std::chrono::seconds BaseLimit{60};
constexpr std::size_t KeysPerSecondOfLimit = 100;

// Thrown at the first turn after which a rule is broken: the rest of the keys would only bury it.
struct BrokenRule {};

// The kind goes in brackets at the front of each line because failureKind reads it back from
// there.
std::string reportOf(const std::vector<Problem>& problems) {
  std::string report;
  for (const Problem& problem : problems) report += "[" + problem.kind + "] " + problem.text + "\n";
  return report;
}

std::string programName(Program program) { return program == Program::Catalogue ? "kornix" : "kornix-utility"; }

// How a run failed, as far as a shrunk run must fail the same way: the end, and the kind of the first problem.
std::string failureKind(const IsolatedOutcome& outcome) {
  // Without an answer only the summary counts, so the text of what was thrown plays no part in the
  // comparison. An answered report gives its first bracketed kind with the brackets, and one
  // without problems gives the empty string, which matches no failure.
  if (!outcome.answered()) return outcome.summary();
  const std::size_t open = outcome.report.find('[');
  const std::size_t close = outcome.report.find(']', open);
  return open == std::string::npos || close == std::string::npos ? "" : outcome.report.substr(open, close - open + 1);
}

// Whole seconds only: 250 keys give 60 + 2 = 62 seconds, 99 keys give 60.
std::chrono::seconds limitFor(std::size_t keys) {
  return BaseLimit + std::chrono::seconds(keys / KeysPerSecondOfLimit);
}

// The files of a run beside its catalogue's directory: the printer's, and the journal of the keys typed.
struct SideFiles {
  std::string printer;
  std::string journal;
};

// `use` in a process of its own, in an empty directory of its own; answers the journal's keys in `typed`.
IsolatedOutcome isolated(const std::function<std::string(const SideFiles& files)>& use, std::size_t keys, bool quiet,
                         std::vector<ScriptItem>* typed = nullptr) {
  // Both directories are made by the parent, so the journal can still be read after the child has
  // crashed or been killed. The child alone changes into the work directory; the parent's current
  // directory stays as it was.
  const TemporaryDirectory work;
  const TemporaryDirectory side;
  const SideFiles files{side.file("PRINTER.TXT"), side.file("TYPED.KEYS")};
  IsolatedOutcome outcome = runIsolated(
      [&] {
        const CurrentDirectory here(work.path());
        return use(files);
      },
      limitFor(keys), quiet);
  if (typed) {
    std::ifstream journal(files.journal, std::ios::binary);
    *typed = terminal::parseKeyScript(std::string(std::istreambuf_iterator<char>(journal), {}));
  }
  return outcome;
}

}  // namespace

std::string RandomUseRun::description() const {
  return "seed " + std::to_string(seed) + ", level " + std::to_string(level) + ", indexes " +
         (indexesOn ? "on" : "off") + ", " + std::to_string(keys) + " keys";
}

std::string RandomUseRun::replayVariable() const {
  return "KORNIX_RANDOM_USE_REPLAY='" + std::to_string(seed) + " " + std::to_string(level) + " " +
         (indexesOn ? "on" : "off") + " " + std::to_string(keys) + "'";
}

// Everything drawn here comes from the run's seed, so a replay or a shrinking attempt starts from
// the same catalogue as the failing run. Adding, dropping or moving a draw changes the catalogues
// that known seeds stand for. The entries number 0 to 40, so an empty catalogue is among the
// cases.
void prepareCatalogue(const RandomUseRun& run) {
  std::mt19937_64 random(run.seed);
  std::vector<StoredEntry> entries(random() % (MostEntries + 1));
  for (StoredEntry& stored : entries) {
    stored = entry(Titles[random() % Titles.size()], Names[random() % Names.size()], Names[random() % Names.size()],
                   random() % 8 == 0);
    stored.fields[catalog::Field::Value] = std::to_string(random() % 100) + ".50";
    stored.fields[catalog::Field::Renamable2] = Names[random() % Names.size()];
    stored.fields[catalog::Field::Studio] = "Ealing";
  }
  storeEntries(run.level, entries);
  state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(run.indexesOn ? 1 : 0);
  // The entries must be stored before the indexes are built from them. With the indexes switched
  // off they are still built in about half the runs, so that the programs also meet index files
  // they are told not to use.
  if (run.indexesOn || random() % 2 == 0) utility::reindexCatalog(platform::DriveMap());
}

std::string useAndCheck(const RandomUseRun& run, KeyStream& keys, const std::string& printerFile) {
  prepareCatalogue(run);
  CatalogueWatch watch;
  state::Platform platform;
  platform.printerDestination = printerFile;
  std::string report;
  try {
    runProgramTurns(
        keys, platform, [&](const ProgramTurn& turn) { watch.turnStarting(turn); },
        [&](const ProgramTurn& turn) {
          const std::vector<Problem> problems = watch.turnEnded();
          if (problems.empty()) return;
          // Key numbers are shown from 1: a turn with 120 keys before it that took 30 is reported
          // as keys 121 to 150.
          report = "after the turn of " + programName(turn.program) + " on keys " + std::to_string(turn.firstKey + 1) +
                   " to " + std::to_string(turn.firstKey + turn.keysTaken) + ":\n" + reportOf(problems);
          throw BrokenRule{};
        });
  } catch (const BrokenRule&) {
    return report;
  }
  const std::vector<Problem> problems = watch.finalCheck();
  return problems.empty() ? "" : "at the end:\n" + reportOf(problems);
}

IsolatedOutcome runRandomUse(const RandomUseRun& run, std::vector<ScriptItem>& typed) {
  return isolated(
      [&](const SideFiles& files) {
        // The journal is declared before the user that holds a pointer to it, and so is destroyed
        // after it.
        std::ofstream journal(files.journal, std::ios::binary);
        RandomUser user(run.seed, run.keys, &journal);
        return useAndCheck(run, user, files.printer);
      },
      run.keys, false, &typed);
}

IsolatedOutcome runRandomUseOn(const RandomUseRun& run, const std::vector<ScriptItem>& keys) {
  return isolated(
      [&](const SideFiles& files) {
        // The time limit follows the length of this list, not `run.keys`, and the child's output
        // is dropped, as many such runs follow each other.
        ListedKeys listed(keys);
        return useAndCheck(run, listed, files.printer);
      },
      keys.size(), true);
}

std::string checkRandomUse(const RandomUseRun& run, std::size_t mostShrinkingAttempts) {
  std::vector<ScriptItem> typed;
  const IsolatedOutcome outcome = runRandomUse(run, typed);
  // Success needs both an answer and an empty report, since a child that crashed may leave the
  // report empty too.
  if (outcome.answered() && outcome.report.empty()) return "";
  std::ostringstream failure;
  failure << "random use failed: " << run.description() << ": " << (outcome.answered() ? "problems" : outcome.summary())
          << "\n"
          << outcome.report << "replay: " << run.replayVariable() << " soak_tests --gtest_filter=RandomUse.Replay\n";
  if (mostShrinkingAttempts == 0) return failure.str();
  const std::string kind = failureKind(outcome);
  // A shorter list that fails in another way counts as passing, which keeps the shrinking from
  // drifting to a different problem. Each attempt is a whole run in a new process.
  const Shrunk<ScriptItem> shrunk = shrinkFailing<ScriptItem>(
      typed, [&](const std::vector<ScriptItem>& fewer) { return failureKind(runRandomUseOn(run, fewer)) == kind; },
      mostShrinkingAttempts);
  failure << "the " << typed.size() << " keys typed shrink to " << shrunk.items.size() << " in " << shrunk.attempts
          << " runs" << (shrunk.attemptsRanOut ? " (as far as the runs allowed)" : "") << ", failing as " << kind
          << ":\n"
          << terminal::keyScriptText(shrunk.items) << "\n"
          << "replay them: KORNIX_RANDOM_USE_KEYS='<the keys above>' with the same KORNIX_RANDOM_USE_REPLAY\n";
  return failure.str();
}

bool replayedRun(RandomUseRun& run) {
  const char* variable = std::getenv("KORNIX_RANDOM_USE_REPLAY");
  if (variable == nullptr) return false;
  std::istringstream fields(variable);
  std::string indexes;
  // Reads the four values in the order replayVariable writes them, as in "7 2 on 500". Any word
  // but "on" switches the indexes off. When the text cannot be read the answer is false, yet `run`
  // may already be partly overwritten.
  fields >> run.seed >> run.level >> indexes >> run.keys;
  run.indexesOn = indexes == "on";
  return !fields.fail();
}

}  // namespace kornix::testing
