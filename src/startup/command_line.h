#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "startup/gnu_options.h"

namespace kornix::startup {

// The options of the command line. They exist only for platform matters; everything the program itself
// keeps is configured in its files.
struct CommandLine {
  std::optional<std::string> keysFile;    // --keys FILE: keys from a script instead of the terminal
  std::optional<std::string> screenFile;  // --screen FILE: where the scripted screens go
  std::optional<std::string> printer;     // --printer DEST
  bool printerUtf8 = false;               // --printer-utf8: UTF-8 to a file, device or program as well
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR
  std::optional<int> catalogLock;  // --catalog-lock FD: the catalogue's lock, handed on by the chaining program
  bool help = false;
  bool version = false;
};

// The options kornix takes; kornix-utility takes the same besides its commands.
const std::vector<OptionRule>& optionRules();

// Throws std::invalid_argument with a message for the user on a bad command line.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The arguments that hand the platform options on to a chained program.
std::vector<std::string> platformArguments(const CommandLine& commandLine);
// The arguments that hand a catalogue's lock, open on `descriptor`, on to a chained program.
std::vector<std::string> catalogLockArguments(int descriptor);

std::string usageText(const std::string& program);

}  // namespace kornix::startup
