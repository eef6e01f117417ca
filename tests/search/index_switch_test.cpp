#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "search/search_scenario.h"
#include "search/search_screen.h"
#include "search/test_catalog.h"
#include "support/scenario.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"

namespace kornix::search {
namespace {

using catalog::Field;
using testing::TestCatalog;

// The scripted keys, with a look at the program's state each time the program looks for a key: while a scan
// runs (at its first entry and every 512th), on the result screen and at the prompts.
class WatchingTerminal final : public terminal::Terminal {
 public:
  WatchingTerminal(std::string_view keys, std::function<void()> look)
      : keys_(terminal::parseKeyScript(keys)), look_(std::move(look)) {}

  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen& screen) override {
    look_();
    return keys_.pollBusy(screen);
  }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override {
    look_();
    return keys_.pollIdle(screen);
  }
  terminal::KeyStroke waitKey(const terminal::Screen& screen) override {
    look_();
    return keys_.waitKey(screen);
  }
  void finish(const terminal::Screen& screen) override { keys_.finish(screen); }
  const std::vector<std::string>& dumps() const { return keys_.dumps(); }

 private:
  terminal::ScriptedTerminal keys_;
  std::function<void()> look_;
};

// F7, F8 and the non-indexed search after an index miss leave the indexes aside, but the indexes stay on in the
// settings all the while: the main menu's legend, a save and the next search read them as the user set them.
class IndexSwitchOfASearch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int n = 1; n < 600; ++n) catalog.add({{Field::Title, "METROPOLIS " + std::to_string(n)}});
    catalog.add({{Field::Title, "THE ZZZ"}});
    catalog.add({{Field::Title, "NOSFERATU"}}, 9);
    catalog.write(true);
  }

  // The search screen with `keys`; returns the index switch of the settings at every look for a key.
  std::vector<int> switchesDuring(std::string_view keys) {
    std::vector<int> seen;
    state::ProgramState* watched = nullptr;
    WatchingTerminal terminal(keys, [&] { seen.push_back(watched->settings.indexSwitch); });
    terminal::Console console(terminal);
    console.setFunctionKeyCodes(true);
    state::ProgramState state(console, state::Platform{});
    watched = &state;
    state.catalog.level = 1;
    state.catalog.names = catalog::deriveCatalogNames("VIDEOS.DAT");
    state.catalog.dataFiles.open(state.catalog.names, 1, state.platform.drives);
    state.catalog.entryCount = catalog.count();
    state.settings.indexSwitch = 1;
    state.settings.startupIndexSwitch = 1;
    state.indexes.reopen("VIDEOS.DAT", 1);
    EXPECT_EQ(runSearchScreen(state), state::Continuation::SearchScreen) << keys;
    ended = testing::dumpRow(terminal.dumps().back(), 4).substr(7, 9);
    return seen;
  }

  testing::WorkingDirectory directory;
  TestCatalog catalog{1, 1};
  std::string ended;  // the title on the result screen at the end
};

TEST_F(IndexSwitchOfASearch, StaysOnInTheSettingsAtEveryLookWhileASearchLeavesTheIndexesAside) {
  struct Case {
    const char* keys;  // from the search screen to a result screen, dumped, and F9
    const char* shown;
  };
  for (const Case& c : {Case{"ZZZ{F8}{dump}{F9}", "THE ZZZ  "},      // F8
                        Case{"{F7}{dump}{F9}", "NOSFERATU"},         // F7
                        Case{"ZZZ{F6}y{dump}{F9}", "THE ZZZ  "}}) {  // F6: not in the index, the offer's scan
    const std::vector<int> seen = switchesDuring(c.keys);
    EXPECT_EQ(ended, c.shown) << c.keys;
    EXPECT_GE(seen.size(), 3u) << c.keys << ": the scan looked at its first entry and at its 513th";
    EXPECT_EQ(seen, std::vector<int>(seen.size(), 1)) << c.keys;
  }
}

}  // namespace
}  // namespace kornix::search
