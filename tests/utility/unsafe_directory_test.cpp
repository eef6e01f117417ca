#include <gtest/gtest.h>

#include <filesystem>

#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// Where everyone may write the catalogue's directory, each command says so on its error output first and then
// does its work; in a directory of the user's own it says nothing of the kind.
TEST(UnsafeDirectory, EveryCommandWarnsBeforeItRuns) {
  WorkingDirectory directory;
  storeEntries(1, {entry("CASABLANCA", "BOGART", "CURTIZ")});
  const std::string warning = "kornix-utility: WARNING: catalogue directory unsafe, everyone may write it (mode 1777)\n";
  EXPECT_EQ(runUtilityCommand({"labels"}).err.find("WARNING"), std::string::npos);

  std::filesystem::permissions(directory.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{{"labels"}, {"check"}}) {
    const CommandResult result = runUtilityCommand(command);
    EXPECT_EQ(result.status, 0) << command[0] << ": " << result.err;
    EXPECT_EQ(result.err.substr(0, warning.size()), warning) << command[0];
  }
}

}  // namespace
}  // namespace kornix::testing
