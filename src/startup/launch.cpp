#include "startup/launch.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/chain.h"
#include "platform/platform_error.h"
#include "startup/command_line.h"
#include "startup/program_information.h"
#include "terminal/curses_terminal.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"
#include "text/blank_trim.h"
#include "text/cp437.h"

namespace kornix::startup {

namespace {

// The catalogue stays held across the chain: the lock's descriptor stays open and the chained program is told
// its number, to adopt it.
[[noreturn]] void chainHoldingTheCatalog(const std::string& program, std::vector<std::string> arguments,
                                         const catalog::CatalogLock& lock) {
  std::vector<int> handedOn;
  if (const std::optional<int> held = lock.descriptor()) {
    std::ranges::copy(catalogLockArguments(*held), std::back_inserter(arguments));
    handedOn.push_back(*held);
  }
  platform::chainTo(platform::siblingExecutable(program), arguments, handedOn);
}

state::Platform platformFor(const CommandLine& commandLine) {
  state::Platform platform;
  for (const auto& [letter, directory] : commandLine.drives) platform.drives.map(letter, directory);
  platform.printerDestination = commandLine.printer;
  platform.printerUtf8 = commandLine.printerUtf8;
  if (commandLine.catalogLock) platform.catalogLock->inherit(*commandLine.catalogLock);
  platform.chain = [arguments = platformArguments(commandLine),
                    lock = platform.catalogLock](const std::string& program) {
    chainHoldingTheCatalog(program, arguments, *lock);
  };
  return platform;
}

// The page shown when the program ended stays in the terminal, as it stayed on the PC's screen.
void leaveLastPage(const terminal::Screen& screen) {
  int lastRow = 0;
  for (int row = 1; row <= terminal::Screen::Rows; ++row) {
    if (screen.shownRow(row).find_first_not_of(std::string(" \0", 2)) != std::string::npos) lastRow = row;
  }
  for (int row = 1; row <= lastRow; ++row) {
    std::cout << text::withoutTrailingBlanks(text::cp437ToUtf8(screen.shownRow(row))) << '\n';
  }
  std::cout.flush();
}

std::unique_ptr<terminal::Terminal> openTerminal(const CommandLine& commandLine) {
  if (commandLine.keysFile) {
    std::optional<std::filesystem::path> screenFile;
    if (commandLine.screenFile) screenFile = *commandLine.screenFile;
    return terminal::openScriptedTerminal(*commandLine.keysFile, screenFile);
  }
  return std::make_unique<terminal::CursesTerminal>();
}

// Past a file size limit (`ulimit -f`) a write is to fail with EFBIG, which the program reports as a full disk,
// instead of SIGXFSZ ending it halfway through a record. The printer gives the programs it starts the default.
void keepFileSizeSignalFromEnding() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// Gives the terminal back; a failure there (the last screen dump that cannot be written) is reported.
bool finishReporting(const std::string& programName, terminal::Console& console) {
  try {
    console.finish();
    return true;
  } catch (const std::exception& error) {
    std::cerr << programName << ": " << error.what() << '\n';
    return false;
  }
}

}  // namespace

int launch(const std::string& programName, int argc, char** argv, const ProgramBody& body) {
  CommandLine commandLine;
  try {
    commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << badCommandLineText(programName, error.what());
    return 2;
  }
  if (commandLine.help) return printToStandardOutput(programName, usageText(programName));
  if (commandLine.version) return printToStandardOutput(programName, versionText(programName));

  keepFileSizeSignalFromEnding();
  std::unique_ptr<terminal::Terminal> terminal;
  try {
    terminal = openTerminal(commandLine);
  } catch (const std::exception& error) {
    std::cerr << programName << ": " << error.what() << '\n';
    return 2;
  }
  terminal::Console console(*terminal);
  int status = 0;
  try {
    status = body(console, platformFor(commandLine));
  } catch (const std::exception& error) {
    finishReporting(programName, console);
    std::cerr << programName << ": " << error.what() << '\n';
    return 1;
  }
  if (!finishReporting(programName, console)) return 1;
  if (terminal->leftWhileTooSmall()) {
    std::cerr << programName << ": " << terminal::tooSmallEnding() << '\n';
    return 1;
  }
  if (!commandLine.keysFile) leaveLastPage(console.screen());
  if (const int signal = terminal->endingSignal()) terminal::endBySignal(signal);
  return status;
}

}  // namespace kornix::startup
