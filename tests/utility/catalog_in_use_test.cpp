/*
 * Takes the lock on the data file, then runs the utility's commands against the catalogue. Those
 * that would change it must fail with status 1 and leave every byte of the directory alone; the
 * listing and export commands must succeed.
 */
#include <gtest/gtest.h>

#include "platform/file_lock.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// While another program holds the catalogue, the commands that would change it are refused and change
// nothing; those that only read it still answer.
TEST(CatalogueInUse, CommandsThatChangeItAreRefusedAndThoseThatReadItAnswer) {
  WorkingDirectory directory;
  storeEntries(3, {entry("CASABLANCA", "BOGART", "CURTIZ"), entry("VERTIGO", "STEWART", "HITCHCOCK")});
  // Created so that import has a file to open and is refused for the lock.
  directory.write("films.csv", {});
  const auto other = platform::FileLock::take(directory.file("VIDEOS.DAT"));
  ASSERT_TRUE(other.has_value());
  // Read after locking, so anything the lock leaves in the directory is on both sides of the
  // comparison.
  const auto before = directoryBytes(directory);

  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"reindex"}, {"index", "on"}, {"index", "off"}, {"labels", "2", "GUESTS"}, {"import", "films.csv"}}) {
    const CommandResult result = runUtilityCommand(command);
    EXPECT_EQ(result.status, 1) << command[0];
    EXPECT_NE(result.err.find("VIDEOS.DAT is in use by "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nothing was changed"), std::string::npos) << result.err;
  }
  EXPECT_EQ(directoryBytes(directory), before);

  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"labels"}, {"index"}, {"export"}}) {
    const CommandResult result = runUtilityCommand(command);
    EXPECT_EQ(result.status, 0) << command[0] << ": " << result.err;
  }
  // Only the absence of the message is tested here, not the status of check.
  EXPECT_EQ(runUtilityCommand({"check"}).err.find("in use"), std::string::npos);
}

}  // namespace
}  // namespace kornix::testing
