/*
 * Turns the program's arguments into a `CommandLine`, and a `CommandLine` back into arguments for
 * a chained program. The rule table drives `parseOptions`; `parseCommandLine` then sorts the
 * options into fields and checks the values that need a certain form. Errors leave as
 * std::invalid_argument. What is written for the chained program uses the same option names, so it
 * can be read back by the same rules.
 */
#include "startup/command_line.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace kornix::startup {

namespace {

// The directory needs at least one character, so "B=" is refused. The letter is stored in upper
// case: "b=/media/floppy" gives 'B' and "/media/floppy". The casts keep characters above 127 from
// reaching the ctype functions as negative numbers.
std::pair<char, std::string> driveMapping(const std::string& text) {
  if (text.size() < 3 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != '=') {
    throw std::invalid_argument("--drive wants a letter, '=' and a directory, e.g. --drive B=/media/floppy");
  }
  return {static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))), text.substr(2)};
}

// Digits only, so signs and spaces are refused. The limit of nine digits keeps `std::stoi` from
// overflowing: 999999999 fits a 32-bit int, ten digits may not.
int descriptorNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument("--catalog-lock wants the number of an open descriptor");
  }
  return std::stoi(text);
}

}  // namespace

// The table is built once and its names view string literals, so the names in parsed options stay
// valid.
const std::vector<OptionRule>& optionRules() {
  static const std::vector<OptionRule> rules = {
      {"help", 'h'},           {"version", 'V'},       {"keys", 0, true},          {"screen", 0, true},
      {"printer", 0, true},    {"printer-utf8"},       {"drive", 0, true},         {"catalog-lock", 0, true},
  };
  return rules;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = parseOptions(arguments, optionRules());
  if (!parsed.operands.empty()) throw std::invalid_argument("unexpected argument " + parsed.operands.front());
  CommandLine result;
  // Names arrive in full even when abbreviated, so plain comparison is enough. When an option is
  // repeated the last value counts, except that each --drive adds a mapping. A new rule in the
  // table needs its branch here.
  for (const auto& [name, value, hasValue] : parsed.options) {
    if (name == "help") {
      result.help = true;
    } else if (name == "version") {
      result.version = true;
    } else if (name == "keys") {
      result.keysFile = value;
    } else if (name == "screen") {
      result.screenFile = value;
    } else if (name == "printer") {
      result.printer = value;
    } else if (name == "printer-utf8") {
      result.printerUtf8 = true;
    } else if (name == "drive") {
      result.drives.push_back(driveMapping(value));
    } else if (name == "catalog-lock") {
      result.catalogLock = descriptorNumber(value);
    }
  }
  // Tested after the loop because the two options may come in either order.
  if (result.screenFile && !result.keysFile) throw std::invalid_argument("--screen goes with --keys");
  return result;
}

std::vector<std::string> platformArguments(const CommandLine& commandLine) {
  std::vector<std::string> arguments;
  // A scripted run has no terminal to hand on: the chained program ends when it would wait for a key.
  if (commandLine.keysFile) arguments.insert(arguments.end(), {"--keys", "/dev/null"});
  // The value goes as an argument of its own, which the parser takes whole even if it starts with
  // '-'.
  if (commandLine.printer) arguments.insert(arguments.end(), {"--printer", *commandLine.printer});
  if (commandLine.printerUtf8) arguments.push_back("--printer-utf8");
  // Rebuilds the form `driveMapping` reads: 'B' and "/media/floppy" become "B=/media/floppy".
  for (const auto& [letter, directory] : commandLine.drives) {
    arguments.insert(arguments.end(), {"--drive", std::string(1, letter) + "=" + directory});
  }
  return arguments;
}

std::vector<std::string> catalogLockArguments(int descriptor) {
  return {"--catalog-lock", std::to_string(descriptor)};
}

// Leaves out --catalog-lock, which one program passes to the next.
std::string usageText(const std::string& program) {
  return "Usage: " + program + " [OPTION]...\n"
         "The film and video tape catalogue, on the files of the current directory.\n"
         "\n"
         "  --printer DEST   print to DEST: a file or device to append to, or\n"
         "                   |PROGRAM ARGS to pipe to (default: the print queue through\n"
         "                   lp, which gets UTF-8 text)\n"
         "  --printer-utf8   send UTF-8 text to the --printer destination too, instead\n"
         "                   of the PC's code page 437 bytes\n"
         "  --drive X=DIR    the drive letter X: in file names means the directory DIR\n"
         "                   (repeatable)\n"
         "  --keys FILE      take the keys from FILE (- for standard input) instead of\n"
         "                   the terminal\n"
         "  --screen FILE    with --keys: write the screen shown to FILE at every {dump}\n"
         "                   and at the end\n"
         "  -h, --help       show this help and exit\n"
         "  -V, --version    show the version and exit\n"
         "\n"
         "Long options may be abbreviated while the abbreviation is unique;\n"
         "--OPTION=VALUE and --OPTION VALUE are the same; -- ends the options.\n"
         "Exit status: 0 done, 1 failed, 2 a bad command line.\n";
}

}  // namespace kornix::startup
