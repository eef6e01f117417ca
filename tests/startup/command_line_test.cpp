#include "startup/command_line.h"

#include <gtest/gtest.h>

namespace kornix::startup {
namespace {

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
