// Crashes: the real kornix, on the scripted terminal, types one new entry after another and is killed with
// SIGKILL at a random moment. Every entry whose save had been reported done (the form had opened for the next
// number: the screen dump after each save shows it) must be whole, in its files and in the indexes, and the
// catalogue must open with its indexes; what the kill cut short is reported by `kornix-utility check` and,
// where it is the indexes (almost always: the kill comes most often while the saved records are made durable,
// before the index updates), mended by `kornix-utility reindex`. The rounds and their seed: KORNIX_CRASH_ROUNDS and
// KORNIX_CRASH_SEED (for make soak).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/level.h"
#include "platform/record_file.h"
#include "state/settings_file.h"
#include "store/journal_format.h"
#include "support/index_entries.h"
#include "support/scenario.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_catalog.h"

extern char** environ;

namespace kornix::testing {
namespace {

const std::string BinaryDirectory = KORNIX_BINARY_DIR;
constexpr int SavesTyped = 20'000;  // more than any kill lets through
constexpr int DefaultRounds = 9;

std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoull(value, nullptr, 10) : otherwise;
}

std::string numbered(char field, int entry) { return field + std::to_string(entry); }

// The keys of `saves` new entries, each with its TITLE, STAR(s) and DIRECTOR and, as the level has them, a
// field of page 2 and one of page 3, saved with F5 and followed by a screen dump.
std::string saveKeys(int level, int saves) {
  std::string keys = "1";
  for (int entry = 1; entry <= saves; ++entry) {
    keys += numbered('T', entry) + "{Down}" + numbered('S', entry) + "{Down}" + numbered('D', entry);
    if (catalog::usesSecondFile(level)) keys += "{PgDn}" + numbered('C', entry);
    if (catalog::usesThirdFile(level)) keys += "{PgDn}" + numbered('U', entry);
    keys += "{F5}{dump}\n";
  }
  return keys;
}

std::string readText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The entry number the new-entry form showed in the last whole screen dump: the entries before it were saved.
int lastNumberShown(const std::string& screens) {
  const std::string dumpEnd = std::string(80, '=') + "\n";
  const std::size_t end = screens.rfind(dumpEnd);
  if (end == std::string::npos) return 1;
  const std::size_t start = screens.rfind(dumpEnd, end == 0 ? 0 : end - 1);
  const std::string dump = screens.substr(start == std::string::npos ? 0 : start + dumpEnd.size());
  const std::string firstRow = dump.substr(0, dump.find('\n'));
  const std::size_t label = firstRow.find("ENTRY:");
  std::string digits;
  for (std::size_t at = label == std::string::npos ? firstRow.size() : label; at < firstRow.size(); ++at) {
    if (firstRow[at] >= '0' && firstRow[at] <= '9') digits += firstRow[at];
  }
  return digits.empty() ? 1 : std::stoi(digits);
}

// Starts kornix on the keys and kills it after `wait`.
void runAndKill(std::chrono::milliseconds wait) {
  std::vector<std::string> arguments = {
      BinaryDirectory + "/kornix", "--keys", "KEYS.TXT", "--screen", "SCREENS.TXT", "--printer", "PRINTER.TXT"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(wait);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kornix ended before it was killed";
}

struct CommandResult {
  int status = -1;
  std::vector<std::string> lines;
};

CommandResult utility(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((BinaryDirectory + "/kornix-utility " + command + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int status = pipe ? ::pclose(pipe) : -1;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  return result;
}

catalog::CatalogRecord storedEntry(int level, std::uint32_t entry) {
  catalog::CatalogRecord record;
  record.setPart(catalog::RecordPart::Dat,
                 platform::RecordFile::open("VIDEOS.DAT", catalog::DatRecordLength).read(entry));
  if (catalog::usesSecondFile(level)) {
    record.setPart(catalog::RecordPart::Da2,
                   platform::RecordFile::open("VIDEOS.DA2", catalog::Da2RecordLength).read(entry));
  }
  if (catalog::usesThirdFile(level)) {
    record.setPart(catalog::RecordPart::Da3,
                   platform::RecordFile::open("VIDEOS.DA3", catalog::Da3RecordLength).read(entry));
  }
  return record;
}

// The journal holds a change the kill cut short: its header is written. One cleared between saves, or whose
// change wrote nothing yet, begins with zeros and is removed at the start without a word.
bool holdsACutChange(const std::string& journal) {
  std::ifstream in(journal, std::ios::binary);
  std::string head(store::journal::HeaderSize, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return head.find_first_not_of('\0') != std::string::npos;
}

std::string padded(const std::string& text, std::size_t width) {
  std::string field = text;
  field.resize(width, ' ');
  return field;
}

void expectSavedWhole(int level, int entry, int cut) {
  const catalog::CatalogRecord record = storedEntry(level, static_cast<std::uint32_t>(entry));
  const std::string at = "entry " + std::to_string(entry);
  EXPECT_EQ(record.status(), catalog::entrystatus::InUse) << at;
  EXPECT_EQ(record.field(catalog::Field::Title), padded(numbered('T', entry), 40)) << at;
  EXPECT_EQ(record.field(catalog::Field::Stars), padded(numbered('S', entry), 40)) << at;
  EXPECT_EQ(record.field(catalog::Field::Director), padded(numbered('D', entry), 40)) << at;
  if (catalog::usesSecondFile(level)) {
    EXPECT_EQ(record.field(catalog::Field::Renamable2), padded(numbered('C', entry), 40)) << at;
  }
  if (catalog::usesThirdFile(level)) {
    EXPECT_EQ(record.field(catalog::Field::Studio), padded(numbered('U', entry), 35)) << at;
  }
  EXPECT_EQ(record.previousEntry(), static_cast<float>(entry == 1 ? 1 : entry - 1)) << at;
  // The last entry saved points to itself, or to the one being saved when the kill came.
  if (entry + 1 < cut) {
    EXPECT_EQ(record.nextEntry(), static_cast<float>(entry + 1)) << at;
  }
}

// Whether a line of check's report is about the entry `cut`, whose save the kill cut short: its records are
// there before its predecessor links to it and before the control file names it, its DA2 and DA3 records
// before its DAT record.
bool aboutTheCutEntry(const std::string& line, int cut) {
  for (const std::string& naming : {"entry " + std::to_string(cut), "has " + std::to_string(cut)}) {
    for (std::size_t at = line.find(naming); at != std::string::npos; at = line.find(naming, at + 1)) {
      const std::size_t after = at + naming.size();
      if (after == line.size() || line[after] < '0' || line[after] > '9') return true;
    }
  }
  return false;
}

class Crash : public ::testing::TestWithParam<int> {};

TEST_P(Crash, LeavesEverySavedEntryWholeAndTheIndexesMendable) {
  const int level = GetParam();
  const auto rounds = static_cast<int>(fromEnvironment("KORNIX_CRASH_ROUNDS", DefaultRounds / 3));
  std::mt19937_64 random(fromEnvironment("KORNIX_CRASH_SEED", 1) * 10 + static_cast<std::uint64_t>(level));
  int behind = 0;
  int saved = 0;
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("level " + std::to_string(level) + ", round " + std::to_string(round));
    const WorkingDirectory directory;
    storeEntries(level, {});
    state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(1);
    utility::reindexCatalog(platform::DriveMap());
    std::ofstream("KEYS.TXT") << saveKeys(level, SavesTyped);

    runAndKill(std::chrono::milliseconds(80 + random() % 500));
    const int cut = lastNumberShown(readText("SCREENS.TXT"));  // entries before it were saved
    saved += cut - 1;
    for (int entry = 1; entry < cut; ++entry) expectSavedWhole(level, entry, cut);
    for (int member = 1; member <= 3; ++member) {
      const IndexEntries keys = indexEntries(directory.path(), "VIDEOS0" + std::to_string(member));
      for (int entry = 1; entry < cut; ++entry) {
        const std::string key = padded(numbered("TSD"[member - 1], entry), 40);
        EXPECT_NE(std::find(keys.begin(), keys.end(), std::pair{key, entry}), keys.end()) << key;
      }
    }

    // A save the kill cut short is put back from its journal at the start, on a screen that waits for a key.
    const bool cutShort = holdsACutChange("VIDEOS.KXJ");
    const RunResult opened = runKornix(cutShort ? "x" : "");
    EXPECT_FALSE(std::filesystem::exists("VIDEOS.KXJ"));
    EXPECT_EQ(opened.waitingText(5, 28, 22), " <1> Make New Entries ");
    EXPECT_EQ(opened.waitingText(25, 42, 3), "ON ");

    // Every saved entry is in the indexes: check finds what is about the entry the kill cut short, and in the
    // indexes, besides, the pages of a split the kill cut short (a page not reached yet, keys that moved there
    // met twice).
    const CommandResult found = utility("check");
    for (const std::string& line : found.lines) {
      if (line.find(" checked: ") != std::string::npos) continue;
      EXPECT_TRUE(aboutTheCutEntry(line, cut) || line.find(".NDX") != std::string::npos) << line;
    }
    const bool indexesBehind = std::any_of(found.lines.begin(), found.lines.end(), [](const std::string& line) {
      return line.find(".NDX") != std::string::npos;
    });
    behind += indexesBehind ? 1 : 0;
    EXPECT_EQ(utility("reindex").status, 0);
    for (const std::string& line : utility("check").lines) {
      if (line.find(" checked: ") != std::string::npos) continue;
      EXPECT_TRUE(aboutTheCutEntry(line, cut)) << line;
    }
  }
  std::cout << "level " << level << ": " << rounds << " kills, " << saved
            << " saves done before them, indexes behind after " << behind << "\n";
}

INSTANTIATE_TEST_SUITE_P(AtEveryLevel, Crash, ::testing::Values(1, 3, 5),
                         [](const ::testing::TestParamInfo<int>& level) {
                           return "Level" + std::to_string(level.param);
                         });

}  // namespace
}  // namespace kornix::testing
