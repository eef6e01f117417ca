#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kornix::startup {
namespace {

// The lock a chaining program hands on comes as a descriptor number, and goes on to the next chain only from
// the lock held then, never from the command line itself.
TEST(CommandLine, TheCatalogueLockHandedOnIsADescriptorNumber) {
  const CommandLine commandLine = parseCommandLine({"--drive", "B=/tmp", "--catalog-lock", "7"});
  EXPECT_EQ(commandLine.catalogLock, 7);
  EXPECT_EQ(platformArguments(commandLine), (std::vector<std::string>{"--drive", "B=/tmp"}));
  EXPECT_EQ(parseCommandLine(catalogLockArguments(12)).catalogLock, 12);
  for (const char* bad : {"", "-1", "x", "3x", "99999999999"}) {
    EXPECT_THROW(parseCommandLine({"--catalog-lock", bad}), std::invalid_argument) << bad;
  }
  EXPECT_THROW(parseCommandLine({"--catalog-lock"}), std::invalid_argument);
}

TEST(CommandLine, Utf8ForThePrinterIsAskedForAndHandedOnToTheUtilities) {
  const CommandLine plain = parseCommandLine({"--printer", "/dev/lp0"});
  EXPECT_FALSE(plain.printerUtf8);
  const CommandLine utf8 = parseCommandLine({"--printer", "/dev/lp0", "--printer-utf8"});
  EXPECT_TRUE(utf8.printerUtf8);
  EXPECT_EQ(platformArguments(utf8), (std::vector<std::string>{"--printer", "/dev/lp0", "--printer-utf8"}));
  EXPECT_NE(usageText("kornix").find("--printer-utf8"), std::string::npos);
}

}  // namespace
}  // namespace kornix::startup
