#include "startup/command_line.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace kornix::startup {

namespace {

std::pair<char, std::string> driveMapping(const std::string& text) {
  if (text.size() < 3 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != '=') {
    throw std::invalid_argument("--drive wants a letter, '=' and a directory, e.g. --drive B=/media/floppy");
  }
  return {static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))), text.substr(2)};
}

int descriptorNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument("--catalog-lock wants the number of an open descriptor");
  }
  return std::stoi(text);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(option + " needs a value");
      return arguments[++i];
    };
    if (option == "--help" || option == "-h") {
      result.help = true;
    } else if (option == "--version") {
      result.version = true;
    } else if (option == "--keys") {
      result.keysFile = value();
    } else if (option == "--screen") {
      result.screenFile = value();
    } else if (option == "--printer") {
      result.printer = value();
    } else if (option == "--printer-utf8") {
      result.printerUtf8 = true;
    } else if (option == "--drive") {
      result.drives.push_back(driveMapping(value()));
    } else if (option == "--catalog-lock") {
      result.catalogLock = descriptorNumber(value());
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  if (result.screenFile && !result.keysFile) throw std::invalid_argument("--screen goes with --keys");
  return result;
}

std::vector<std::string> platformArguments(const CommandLine& commandLine) {
  std::vector<std::string> arguments;
  // A scripted run has no terminal to hand on: the chained program ends when it would wait for a key.
  if (commandLine.keysFile) arguments.insert(arguments.end(), {"--keys", "/dev/null"});
  if (commandLine.printer) arguments.insert(arguments.end(), {"--printer", *commandLine.printer});
  if (commandLine.printerUtf8) arguments.push_back("--printer-utf8");
  for (const auto& [letter, directory] : commandLine.drives) {
    arguments.insert(arguments.end(), {"--drive", std::string(1, letter) + "=" + directory});
  }
  return arguments;
}

std::vector<std::string> catalogLockArguments(int descriptor) {
  return {"--catalog-lock", std::to_string(descriptor)};
}

std::string usageText(const std::string& program) {
  return "Usage: " + program + " [OPTION]...\n"
         "The film and video tape catalogue, on the files of the current directory.\n"
         "\n"
         "  --printer DEST   print to DEST: a file or device to append to, or |PROGRAM ARGS to pipe to\n"
         "                   (default: the print queue through lp, which gets UTF-8 text)\n"
         "  --printer-utf8   send UTF-8 text to the --printer destination too, instead of the PC's\n"
         "                   code page 437 bytes\n"
         "  --drive X=DIR    the drive letter X: in file names means the directory DIR (repeatable)\n"
         "  --keys FILE      take the keys from FILE (- for standard input) instead of the terminal\n"
         "  --screen FILE    with --keys: write the screen shown to FILE at every {dump} and at the end\n"
         "  --help           show this help and exit\n"
         "  --version        show the version and exit\n";
}

}  // namespace kornix::startup
