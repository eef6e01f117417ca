// The random user of the random-use runs: what it takes each screen for, that a seed types the same keys and
// that the keys it typed replay to the same catalogue, that every key of the key model comes up; and the turns
// that kornix and the utility take on one stream of keys.
#include "soak/random_user.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "soak/program_sessions.h"
#include "soak/random_use.h"
#include "state/settings_file.h"
#include "support/temporary_directory.h"
#include "terminal/key_script.h"
#include "terminal/screen.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_catalog.h"

namespace kornix::testing {
namespace {

// Listed keys that keep the screen shown when the program last waited for a key.
class WatchedKeys final : public KeyStream {
 public:
  explicit WatchedKeys(std::string_view keys) : keys_(terminal::parseKeyScript(keys)) {}

  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen& screen) override {
    return keys_.pollBusy(screen);
  }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override { return waitKey(screen); }
  terminal::KeyStroke waitKey(const terminal::Screen& screen) override {
    shown = screen;
    return keys_.waitKey(screen);
  }
  void finish(const terminal::Screen&) override {}
  std::size_t keysTaken() const override { return keys_.keysTaken(); }
  bool ended() const override { return keys_.ended(); }

  std::optional<terminal::Screen> shown;

 private:
  ListedKeys keys_;
};

std::vector<ProgramTurn> runTurns(KeyStream& keys) {
  std::vector<ProgramTurn> turns;
  runProgramTurns(
      keys, {}, [](const ProgramTurn&) {}, [&](const ProgramTurn& turn) { turns.push_back(turn); });
  return turns;
}

struct ScreenCase {
  const char* name;
  const char* keys;
  ScreenKind kind;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class ScreenKinds : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenKinds, AreToldApartByWhatTheScreenShows) {
  const WorkingDirectory directory;
  storeEntries(5, {entry("Alien", "Weaver", "Scott")});
  state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(1);
  utility::reindexCatalog(platform::DriveMap());
  // The screen shown is that of the wait for a key after the last; a program that the keys hand over to
  // takes its turn only when it has a key to take ({Home}, which the menus ignore).
  WatchedKeys keys(GetParam().keys);
  runTurns(keys);
  ASSERT_TRUE(keys.shown);
  EXPECT_EQ(screenKind(*keys.shown), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    EachScreen, ScreenKinds,
    ::testing::Values(ScreenCase{"MainMenu", "{Home}", ScreenKind::MainMenu},
                      ScreenCase{"NewEntryForm", "1", ScreenKind::EntryForm},
                      ScreenCase{"FormPageThree", "1{PgDn}{PgDn}", ScreenKind::EntryForm},
                      ScreenCase{"EditForm", "21{Enter}", ScreenKind::EntryForm},
                      ScreenCase{"EditNumberPrompt", "2", ScreenKind::NumberPrompt},
                      ScreenCase{"NumberAboveTheCount", "29{Enter}", ScreenKind::Other},
                      ScreenCase{"CopyPrompt", "1{F3}", ScreenKind::NumberPrompt},
                      ScreenCase{"SearchScreen", "3", ScreenKind::SearchScreen},
                      ScreenCase{"SearchScreenPageTwo", "3{PgDn}", ScreenKind::SearchScreen},
                      ScreenCase{"SearchMatch", "3Alien{F6}", ScreenKind::SearchResult},
                      ScreenCase{"RangeStart", "3{F3}", ScreenKind::NumberPrompt},
                      ScreenCase{"RangeEnd", "3{F3}1{Enter}", ScreenKind::NumberPrompt},
                      ScreenCase{"ReportFileName", "3{F2}{F2}{F2}{F6}", ScreenKind::ReportFileName},
                      ScreenCase{"IndexChoice", "3{F4}", ScreenKind::IndexChoice},
                      ScreenCase{"FileNameDialog", "5", ScreenKind::FileNameDialog},
                      ScreenCase{"FileNameRefused", "5TAPES2{Enter}", ScreenKind::FileNameDialog},
                      ScreenCase{"LevelDialog", "6", ScreenKind::LevelDialog},
                      ScreenCase{"UtilityMenu", "4{Home}", ScreenKind::UtilityMenu},
                      ScreenCase{"UtilityExportPrompt", "45", ScreenKind::UtilityScreen},
                      ScreenCase{"UtilityCheck", "44", ScreenKind::UtilityScreen}),
    [](const ::testing::TestParamInfo<ScreenCase>& testCase) { return std::string(testCase.param.name); });

// The files a random user's keys leave, and the keys.
struct Typed {
  std::vector<terminal::ScriptItem> keys;
  std::map<std::string, std::vector<std::uint8_t>> files;
};

Typed typedOn(const RandomUseRun& run, KeyStream& keys,
              const std::function<std::vector<terminal::ScriptItem>()>& typed) {
  const TemporaryDirectory printer;
  const WorkingDirectory directory;
  EXPECT_EQ(useAndCheck(run, keys, printer.file("PRINTER.TXT")), "");
  return {typed(), directoryBytes(directory)};
}

TEST(RandomUser, TypesTheSameKeysForTheSameSeedAndTheirReplayLeavesTheSameFiles) {
  const RandomUseRun run{42, 3, true, 1500};
  RandomUser first(run.seed, run.keys);
  const Typed once = typedOn(run, first, [&] { return first.typed(); });
  RandomUser second(run.seed, run.keys);
  const Typed twice = typedOn(run, second, [&] { return second.typed(); });
  EXPECT_EQ(once.keys.size(), run.keys);
  EXPECT_EQ(twice.keys, once.keys);
  EXPECT_EQ(twice.files, once.files);

  ListedKeys listed(once.keys);
  const Typed replayed = typedOn(run, listed, [&] { return once.keys; });
  EXPECT_EQ(replayed.files, once.files);

  RandomUser other(run.seed + 1, run.keys);
  EXPECT_NE(typedOn(run, other, [&] { return other.typed(); }).keys, once.keys);
}

TEST(RandomUser, TypesEveryKeyOfTheKeyModelAndKeysAhead) {
  const terminal::Screen blank;  // a screen of no kind it knows: any key may come
  RandomUser user(7, 30'000);
  std::set<std::uint8_t> characters;
  std::set<std::uint8_t> extended;
  int ahead = 0;
  while (!user.ended()) {
    for (std::optional<terminal::KeyStroke> key = user.waitKey(blank); key; key = user.pollBusy(blank)) {
      (key->isExtended() && key->scan != 0 ? extended : characters).insert(key->isExtended() ? key->scan : key->code);
    }
  }
  for (const terminal::ScriptItem& item : user.typed()) ahead += item.ahead ? 1 : 0;
  EXPECT_EQ(characters.size(), 254u);  // all but the path separators
  EXPECT_FALSE(characters.contains('/'));
  EXPECT_FALSE(characters.contains('\\'));
  EXPECT_EQ(extended,
            (std::set<std::uint8_t>{59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83}));
  EXPECT_GT(ahead, 0);
}

TEST(ProgramTurns, HandTheKeysToTheUtilityAndBackAndStartKornixAgainAfterItsExit) {
  const WorkingDirectory directory;
  storeEntries(1, {entry("Alien", "Weaver", "Scott")});
  state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(0);
  WatchedKeys keys("41{Enter}2{Esc}{Esc}1");  // rebuild, switch on, leave the utility, leave kornix, item 1
  const std::vector<ProgramTurn> turns = runTurns(keys);

  ASSERT_EQ(turns.size(), 4u);
  EXPECT_EQ(turns[0].program, Program::Catalogue);
  EXPECT_EQ(turns[0].keysTaken, 1u);
  EXPECT_EQ(turns[1].program, Program::Utility);
  EXPECT_EQ(turns[1].keysTaken, 4u);
  EXPECT_EQ(turns[2].program, Program::Catalogue);
  EXPECT_EQ(turns[2].firstKey, 5u);
  EXPECT_EQ(turns[3].program, Program::Catalogue);
  EXPECT_EQ(turns[3].keysTaken, 1u);
  EXPECT_EQ(screenKind(*keys.shown), ScreenKind::EntryForm);
  EXPECT_EQ(state::SettingsFile::open(state::SettingsFile::FileName).indexSwitch(), 1);
}

}  // namespace
}  // namespace kornix::testing
