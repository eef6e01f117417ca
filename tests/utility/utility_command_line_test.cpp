#include "utility/utility_command_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/level.h"
#include "startup/command_line.h"
#include "support/command_line_outcome.h"
#include "support/scenario.h"
#include "utility/descriptor_output.h"
#include "utility/subcommands.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

using Convention = CommandLineCase;

class UtilityConventions : public ::testing::TestWithParam<Convention> {};

// The platform options are described as kornix's parser reads them back.
TEST_P(UtilityConventions, AreKept) {
  const std::string outcome = outcomeOf([](OutcomeWords& words) {
    const utility::UtilityCommandLine line = utility::parseUtilityCommandLine(GetParam().arguments);
    if (line.help) words.add("help");
    if (line.version) words.add("version");
    if (line.strict) words.add("strict");
    describeOptions(startup::parseCommandLine(line.platformOptions), words);
    if (line.command) words.add("command=" + *line.command);
    for (const std::string& argument : line.arguments) words.add("[" + argument + "]");
  });
  EXPECT_EQ(outcome, GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UtilityConventions,
    ::testing::Values(
        Convention{{"--drive=B=/tmp", "export", "B:OUT.CSV"}, "drive=B:/tmp command=export [B:OUT.CSV]"},
        // Options stand anywhere, by abbreviations too, and are handed on by their full names.
        Convention{{"labels", "--dri", "B=/tmp"}, "drive=B:/tmp command=labels"},
        Convention{{"export", "-"}, "command=export [-]"},
        // kornix hands its printer options on when it starts the utility from its menu.
        Convention{{"--printer", "|cat", "--printer-utf8", "--catalog-lock=5"},
                   "printer=|cat utf8 lock=5"},
        // "--" ends the options: a label may begin with a dash.
        Convention{{"labels", "4", "--", "-X-"}, "command=labels [4] [-X-]"},
        Convention{{"--", "--help"}, "command=--help"}, Convention{{"-V"}, "version"},
        Convention{{"-h", "check"}, "help command=check"},
        Convention{{"--bogus"}, "refused: unknown option --bogus"}, Convention{{"-x", "check"}, "refused: unknown option -x"},
        Convention{{"check", "--keys", "k"}, "refused: --keys goes with the menu, not with a command"},
        Convention{{"--drive"}, "refused: --drive needs a value"},
        Convention{{"import", "--str", "in.csv"}, "strict command=import [in.csv]"},
        Convention{{"--strict", "check"}, "refused: --strict goes with import"},
        Convention{{"--strict"}, "refused: --strict goes with import"}));

// Every bad argument of a command is a bad command line: status 2, one line and where to read more.
TEST(Commands, ABadArgumentOfACommandIsABadCommandLine) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {});
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"defragment"}, {"reindex", "now"}, {"index", "maybe"}, {"index", "on", "off"}, {"labels", "4"},
           {"labels", "0", "X"}, {"labels", "3.5", "X"}, {"check", "all"}, {"export", "a", "b"},
           {"import"}}) {
    const CommandResult result = runUtilityCommand(arguments);
    EXPECT_EQ(result.status, 2) << arguments.front() << " " << arguments.size();
    EXPECT_TRUE(result.err.starts_with("kornix-utility: ")) << result.err;
    EXPECT_TRUE(result.err.ends_with("\nTry 'kornix-utility --help' for more information.\n")) << result.err;
  }
}

// A command whose output cannot be written (a pipe whose reader has gone) has failed, whatever it did besides.
TEST(Commands, OutputThatCannotBeWrittenFailsTheCommand) {
  WorkingDirectory directory;
  storeEntries(catalog::AdvancedLevel, {});
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  ::close(pipe[0]);
  // As the program does: a closed pipe is a failed write, not a signal.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"labels"}, {"index"}, {"check"}, {"export"}}) {
    std::ostringstream err;
    int status = 0;
    {
      utility::DescriptorOutput out(pipe[1], "standard output");
      status = utility::runCommand(utility::parseUtilityCommandLine(arguments), out, err);
    }
    EXPECT_EQ(status, 1) << arguments.front();
    EXPECT_EQ(err.str(), "kornix-utility " + arguments.front() + ": standard output: Broken pipe\n");
  }
  ::sigaction(SIGPIPE, &before, nullptr);
  ::close(pipe[1]);
}

}  // namespace
}  // namespace kornix::testing
