/*
 * Checks what menu::showIndexSetOutcome puts on the screen for each outcome in a table, and
 * whether it waits for a key. One loop runs the table: a fresh console gets a marker on row 1, the
 * outcome is shown, then the rows, the marker, the scripted key and the cursor are compared. A
 * message that waits must have cleared the marker and taken the key; one that doesn't wait must
 * have left both.
 */
#include "menu/index_set_messages.h"

#include <gtest/gtest.h>

#include "support/scenario.h"

namespace kornix::testing {
namespace {

using Outcome = index::IndexSet::Outcome;

// The scripted terminal throws InputExhausted once its keys run out, so that counts as no key
// left, like an empty poll.
bool keyLeft(terminal::Console& console) {
  try {
    return console.pollKeyIdle().has_value();
  } catch (const terminal::InputExhausted&) {
    return false;
  }
}

// Each outcome of reopening the index set as the user sees it, and whether it waits for a key.
TEST(IndexSetMessages, EachOutcomeHasItsMessage) {
  struct Case {
    index::IndexSet::Reopened reopened;
    std::vector<std::pair<int, std::string>> rows;  // row, text from column 1
    bool waitsForAKey;
  };
  const std::vector<Case> cases = {
      {{Outcome::Opened, 1, {}, 0}, {{25, std::string(80, ' ')}}, false},
      {{Outcome::Off, 0, {}, 0}, {{25, " THE INDEX IS OFF... "}}, false},
      {{Outcome::Unusable, 1, "TAPES02.NDX", 120},
       {{18, "CAN'T USE and/or FIND THE INDEXES"},
        {19, ""},
        {20, "GO TO THE UTILITIES AND EITHER TURN ON"},
        {22, "THE INDEX FEATURE OR REBUILD YOUR INDEXES."},
        {23, std::string(80, ' ')},
        {24, "TAPES02.NDX: it is not an index file, or it is damaged"},
        {25, "Push any key to continue... "}},
       true},
      {{Outcome::Unusable, 1, "TAPES03.NDX", 13}, {{24, "TAPES03.NDX: Permission denied"}}, true},
      {{Outcome::NumberInName, 1, {}, 0},
       {{5, "You are using filename: TAPES2.DAT"},
        {7, "Numbers may not be used in a filename."},
        {9, "Push any key for menu... "}},
       true},
  };
  for (const Case& c : cases) {
    // Exactly one key: a message that waits uses it up, so keyLeft tells the two kinds apart.
    ScenarioTerminal terminal("x");
    terminal::Console console(terminal);
    console.screen().locate(1, 1);
    console.screen().write("THE MENU");
    menu::showIndexSetOutcome(console, c.reopened, "TAPES2.DAT");
    const int outcome = static_cast<int>(c.reopened.outcome);
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(console.screen().shownRow(row).substr(0, text.size()), text) << outcome << " row " << row;
    }
    EXPECT_EQ(console.screen().shownRow(1).substr(0, 8) == "THE MENU", !c.waitsForAKey)
        << outcome << ": a screen of its own clears what was shown";
    EXPECT_EQ(keyLeft(console), !c.waitsForAKey) << outcome << ": the key is taken or left";
    if (c.waitsForAKey) {
      const terminal::Screen& screen = console.screen();
      // Columns count from 1, so column minus one characters stand before the cursor: behind the
      // 28 characters of "Push any key to continue... " it is at column 29.
      const std::string prompt = screen.shownRow(screen.shownCursorRow()).substr(0, screen.shownCursorColumn() - 1);
      EXPECT_TRUE(prompt.ends_with("... ")) << outcome << ": the cursor waits behind the prompt";
    }
  }
}

}  // namespace
}  // namespace kornix::testing
