#include <unistd.h>

#include <csignal>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "startup/launch.h"
#include "startup/program_information.h"
#include "utility/descriptor_output.h"
#include "utility/menu/utility_menu.h"
#include "utility/subcommands.h"
#include "utility/utility_command_line.h"

namespace {
constexpr const char* Program = "kornix-utility";
}

int main(int argc, char** argv) {
  using namespace kornix::utility;
  UtilityCommandLine commandLine;
  try {
    commandLine = parseUtilityCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << kornix::startup::badCommandLineText(Program, error.what());
    return 2;
  }
  if (commandLine.help) return kornix::startup::printToStandardOutput(Program, utilityUsageText());
  if (commandLine.version) return kornix::startup::printToStandardOutput(Program, kornix::startup::versionText(Program));
  if (commandLine.command) {
    // A closed pipe on standard output is a failed write, reported as one, not a signal that ends the command;
    // past a file size limit (`ulimit -f`) a write fails with EFBIG, reported as a full disk, instead of
    // SIGXFSZ ending the command halfway through a record.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    DescriptorOutput out(STDOUT_FILENO, "standard output");
    return runCommand(commandLine, out, std::cerr);
  }
  return kornix::startup::launch(Program, argc, argv, runUtilityMenu);
}
