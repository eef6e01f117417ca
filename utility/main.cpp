#include <csignal>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kornix_version.h"
#include "startup/launch.h"
#include "utility/subcommands.h"
#include "utility/utility_command_line.h"
#include "utility/utility_menu.h"

int main(int argc, char** argv) {
  using namespace kornix::utility;
  UtilityCommandLine commandLine;
  try {
    commandLine = parseUtilityCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "kornix-utility: " << error.what() << "\n" << utilityUsageText();
    return 2;
  }
  if (commandLine.help) {
    std::cout << utilityUsageText();
    return 0;
  }
  if (commandLine.version) {
    std::cout << "kornix-utility " << KornixVersion << '\n';
    return 0;
  }
  if (commandLine.command) {
    // A closed pipe on standard output is a failed write, reported as one, not a signal that ends the command;
    // past a file size limit (`ulimit -f`) a write fails with EFBIG, reported as a full disk, instead of
    // SIGXFSZ ending the command halfway through a record.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return runCommand(commandLine, std::cout, std::cerr);
  }
  return kornix::startup::launch("kornix-utility", argc, argv, runUtilityMenu);
}
