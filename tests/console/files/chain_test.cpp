/*
 * Checks that siblingExecutable names a file beside the running test program, and that chainTo
 * either replaces the process, handing on the arguments, or raises FileNotFound.
 */
#include "console/chain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/raised_code.h"
#include "console/files/temporary_directory.h"

namespace kornix::console {
namespace {

using testing::CurrentDirectory;
using kornix::testing::raisedCode;
using testing::TemporaryDirectory;

TEST(SiblingExecutable, LiesBesideTheRunningExecutable) {
  const std::filesystem::path utility = siblingExecutable("kornix-utility");
  EXPECT_EQ(utility.filename(), "kornix-utility");
  // equivalent compares the directories themselves, so two spellings of one path still match.
  EXPECT_TRUE(std::filesystem::equivalent(utility.parent_path(), KORNIX_BINARY_DIR));
}

TEST(ChainTo, ReplacesThisProcessPassingTheArguments) {
  // The death test runs chainTo in a child process, so the test program survives it. `test kornix
  // = utility` exits with 1 and the equal pair below with 0: both operands must arrive in order.
  EXPECT_EXIT(chainTo("/usr/bin/test", {"kornix", "=", "utility"}), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(chainTo("/usr/bin/test", {"kornix", "=", "kornix"}), ::testing::ExitedWithCode(0), "");
}

TEST(ChainTo, AMissingProgramIsFileNotFound) {
  TemporaryDirectory directory;
  EXPECT_EQ(raisedCode([&] { chainTo(directory.file("kornix-utility"), {}); }), errorcode::FileNotFound);
}

TEST(ChainTo, LooksNeitherOnThePathNorInTheCurrentDirectoryForABareName) {
  TemporaryDirectory directory;
  // The program is there to be run, so a lookup of the bare name in the current directory would
  // succeed instead of raising.
  std::filesystem::copy_file("/usr/bin/true", directory.file("true"));
  CurrentDirectory inDirectory(directory.path());
  EXPECT_EQ(raisedCode([] { chainTo("true", {}); }), errorcode::FileNotFound);
}

}  // namespace
}  // namespace kornix::console
