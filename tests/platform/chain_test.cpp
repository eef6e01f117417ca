/*
 * Runs chainTo against real programs and checks what the started program receives, and what the
 * caller still has when nothing could be started. A chain that succeeds replaces the calling
 * process, so those calls stand in EXPECT_EXIT, which runs them in a child and judges its exit
 * status. A chain that fails raises instead, so those calls run in the test process itself and
 * raisedCode gives the code to compare.
 */
#include "platform/chain.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/raised_code.h"

namespace kornix::platform {
namespace {

using testing::CurrentDirectory;
using kornix::testing::raisedCode;
using testing::TemporaryDirectory;

TEST(SiblingExecutable, LiesBesideTheRunningExecutable) {
  const std::filesystem::path utility = siblingExecutable("kornix-utility");
  EXPECT_EQ(utility.filename(), "kornix-utility");
  EXPECT_TRUE(std::filesystem::equivalent(utility.parent_path(), KORNIX_BINARY_DIR));
}

TEST(ChainTo, ReplacesThisProcessPassingTheArguments) {
  // The arguments reach test as the comparison kornix = utility, which is false and exits 1; the
  // equal pair below exits 0. Both are needed, since test also exits 1 when it gets no arguments.
  EXPECT_EXIT(chainTo("/usr/bin/test", {"kornix", "=", "utility"}), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(chainTo("/usr/bin/test", {"kornix", "=", "kornix"}), ::testing::ExitedWithCode(0), "");
}

TEST(ChainTo, TheProgramStartedFindsTheDescriptorsHandedOnOpenAndNoOthers) {
  TemporaryDirectory directory;
  const int handedOn = ::open(directory.file("FILMS.DAT").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  const int other = ::open(directory.file("TAPES.DAT").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  const std::string isOpen = "test -e /proc/self/fd/";
  // The shell exits 7 only if the first descriptor is open and the second is not; a failed check
  // ends the && chain with another status. Both were opened with O_CLOEXEC, so an open one was
  // handed on by chainTo.
  const std::string probe =
      isOpen + std::to_string(handedOn) + " && ! " + isOpen + std::to_string(other) + " && exit 7";
  EXPECT_EXIT(chainTo("/bin/sh", {"-c", probe}, std::vector<int>{handedOn}), ::testing::ExitedWithCode(7), "");
  ::close(handedOn);
  ::close(other);
}

TEST(ChainTo, ADescriptorHandedOnToAProgramThatCannotStartIsClosedOnExecAgain) {
  TemporaryDirectory directory;
  const int handedOn = ::open(directory.file("FILMS.DAT").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  EXPECT_EQ(raisedCode([&] { chainTo(directory.file("kornix-utility"), {}, std::vector<int>{handedOn}); }),
            errorcode::FileNotFound);
  EXPECT_NE(::fcntl(handedOn, F_GETFD) & FD_CLOEXEC, 0);
  ::close(handedOn);
}

TEST(ChainTo, AMissingProgramIsFileNotFound) {
  TemporaryDirectory directory;
  EXPECT_EQ(raisedCode([&] { chainTo(directory.file("kornix-utility"), {}); }), errorcode::FileNotFound);
}

TEST(ChainTo, LooksNeitherOnThePathNorInTheCurrentDirectoryForABareName) {
  TemporaryDirectory directory;
  // A program of this name now stands in the current directory as well as in /usr/bin, so a search
  // of either would start it.
  std::filesystem::copy_file("/usr/bin/true", directory.file("true"));
  CurrentDirectory inDirectory(directory.path());
  EXPECT_EQ(raisedCode([] { chainTo("true", {}); }), errorcode::FileNotFound);
}

}  // namespace
}  // namespace kornix::platform
