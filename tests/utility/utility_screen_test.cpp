/*
 * Runs the utility screen on scripted keys and looks only at the programs it chains to. With the
 * launch marker stored in KORNIX.KXF it goes back to kornix; without a settings file it just ends.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "state/settings_file.h"
#include "support/scenario.h"
#include "utility/utility_screen.h"

namespace kornix::testing {
namespace {

std::vector<std::string> runUtilities(std::string_view keys) {
  ScenarioTerminal terminal(keys);
  console::Console console(terminal);
  std::vector<std::string> chained;
  state::Platform platform;
  // Notes the program's name instead of starting it.
  platform.chain = [&chained](const std::string& program) { chained.push_back(program); };
  utility::runUtilityScreen(console, std::move(platform));
  return chained;
}

TEST(UtilityScreen, GoesBackToTheCatalogueWhenStartedFromItsMenu) {
  WorkingDirectory directory;
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "", 0, state::SettingsFile::LaunchedFromMenu));
  EXPECT_EQ(runUtilities("x"), std::vector<std::string>{"kornix"});
}

TEST(UtilityScreen, EndsWhenStartedOnItsOwn) {
  WorkingDirectory directory;
  EXPECT_TRUE(runUtilities("x").empty());
  EXPECT_TRUE(runUtilities("").empty()) << "no key at all";
}

}  // namespace
}  // namespace kornix::testing
