#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

// Item 4 hands the terminal to kornix-utility in kornix's place; a key there brings the catalogue back, with
// the launch marker cleared again and a new kornix process showing the menu.
TEST(Utilities, TheMenuItemStartsTheUtilitiesWhichComeBackToTheMenu) {
  TmuxSession session({KORNIX_BINARY_DIR "/kornix"});
  ASSERT_TRUE(session.waitForText(" <4> Utilities ")) << session.capture().screenText();

  session.type("4");
  ASSERT_TRUE(session.waitForText("LIBRARY UTILITIES")) << session.capture().screenText();

  session.type("x");
  ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << session.capture().screenText();
  std::ifstream in(session.directory() / "KORNIX.KXF", std::ios::binary);
  const std::vector<unsigned char> settings{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GE(settings.size(), 44u);
  EXPECT_EQ(settings[40] | settings[41] << 8, 0) << "launch marker";

  session.sendKeys({"F10"});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->status, 0);
}

}  // namespace
}  // namespace kornix::e2e
