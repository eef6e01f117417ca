#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <iterator>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

// Item 4 hands the terminal to kornix-utility in kornix's place: its menu rebuilds the indexes of the new
// catalogue and switches them on; leaving it brings the catalogue's menu back with the index on and the launch
// marker cleared.
TEST(Utilities, TheMenuItemStartsTheUtilitiesWhichRebuildSwitchOnAndComeBack) {
  TmuxSession session({KORNIX_BINARY_DIR "/kornix"});
  ASSERT_TRUE(session.waitForText(" <4> Utilities ")) << session.capture().screenText();
  ASSERT_TRUE(session.waitForText("INDEX [ OFF ]")) << session.capture().screenText();

  session.type("4");
  ASSERT_TRUE(session.waitForText(" <1> Rebuild The Indexes ")) << session.capture().screenText();
  ASSERT_TRUE(session.waitForText("F10 - MENU")) << session.capture().screenText();

  session.type("1");
  ASSERT_TRUE(session.waitForText("The indexes are rebuilt.")) << session.capture().screenText();
  session.type("x");
  ASSERT_TRUE(session.waitForText("Select a function:")) << session.capture().screenText();
  session.type("2");
  ASSERT_TRUE(session.waitForText(" THE INDEX IS NOW ON ")) << session.capture().screenText();

  session.sendKeys({"F10"});
  ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << session.capture().screenText();
  EXPECT_TRUE(session.waitForText(" INDEX [ ON  ] ")) << session.capture().screenText();
  std::ifstream in(session.directory() / "KORNIX.KXF", std::ios::binary);
  const std::vector<unsigned char> settings{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GE(settings.size(), 44u);
  EXPECT_EQ(settings[22] | settings[23] << 8, 1) << "index switch";
  EXPECT_EQ(settings[40] | settings[41] << 8, 0) << "launch marker";

  session.sendKeys({"F10"});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->status, 0);
}

// F4 twice on an entry leaves it empty with its data in the file; item 7 of the utility's menu makes it an
// entry in use again, and the catalogue's edit screen shows it as it was.
TEST(Utilities, AnEntryEmptiedByF4TwiceIsBroughtBackByTheUtilitysMenu) {
  TmuxSession session({KORNIX_BINARY_DIR "/kornix"});
  const auto expect = [&session](std::string_view text) {
    ASSERT_TRUE(session.waitForText(text)) << text << "\n" << session.capture().screenText();
  };
  expect(" <1> Make New Entries ");
  session.type("1");
  expect(" INFORMATION ENTRY SCREEN ");
  session.type("Alien");
  session.sendKeys({"F5"});
  expect("ENTRY:          2");
  session.sendKeys({"Escape"});
  expect(" <2> Edit An Existing Entry ");
  session.type("2");
  expect("ENTER ENTRY NUMBER TO EDIT:");
  session.type("1");
  session.sendKeys({"Enter"});
  expect("Alien");
  session.sendKeys({"F4"});
  expect(" ENTRY DELETED ");
  session.sendKeys({"F4"});
  expect(" NO INFORMATION HAS BEEN ENTERED ");
  session.sendKeys({"Escape"});
  expect(" <4> Utilities ");

  session.type("4");
  expect(" <7> Bring Back An Emptied Entry ");
  session.type("7");
  expect("Entry number (Enter for menu): ");
  session.type("1");
  session.sendKeys({"Enter"});
  expect("Entry 1 (Alien) is in use again.");
  session.type("x");
  expect("Select a function:");
  session.sendKeys({"F10"});
  expect(" <2> Edit An Existing Entry ");

  session.type("2");
  expect("ENTER ENTRY NUMBER TO EDIT:");
  session.type("1");
  session.sendKeys({"Enter"});
  expect("Alien");
  EXPECT_EQ(session.capture().screenText().find(" NO INFORMATION "), std::string::npos);
  EXPECT_EQ(session.capture().screenText().find(" ENTRY DELETED "), std::string::npos);
  session.sendKeys({"Escape"});
  expect(" <1> Make New Entries ");
  session.sendKeys({"F10"});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->status, 0);
}

// Started on its own, the utility leaves to the shell.
TEST(Utilities, StartedOnItsOwnTheUtilityEndsOnEsc) {
  TmuxSession session({KORNIX_BINARY_DIR "/kornix-utility"});
  ASSERT_TRUE(session.waitForText(" <6> Import From A CSV File ")) << session.capture().screenText();
  session.sendKeys({"Escape"});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending.has_value()) << session.capture().screenText();
  EXPECT_EQ(ending->status, 0);
}

// The real program's commands: --help describes the utility; a failing command says why on standard error and
// ends with status 1.
TEST(Utilities, HelpDescribesTheUtilityAndAFailingCommandEndsWithStatusOne) {
  // A pane taller than the whole help, so that none of it has scrolled away when it is read.
  constexpr int HelpPaneRows = 50;
  TmuxSession help({KORNIX_BINARY_DIR "/kornix-utility", "--help"}, 80, HelpPaneRows);
  auto ending = help.waitForExit();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->status, 0);
  EXPECT_TRUE(help.waitForText("Usage: kornix-utility [OPTION]... [COMMAND [ARGUMENT]...]"))
      << help.capture().screenText();
  EXPECT_TRUE(help.waitForText("  labels N NAME    rename label N (1 to 11)")) << help.capture().screenText();

  TmuxSession check({KORNIX_BINARY_DIR "/kornix-utility", "check"});
  ending = check.waitForExit();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->status, 1);
  EXPECT_TRUE(check.waitForText("kornix-utility check: there is no catalogue VIDEOS.DAT here")) << check.capture().screenText();
}

}  // namespace
}  // namespace kornix::e2e
