#include "utility/utility_command_line.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace kornix::utility {

namespace {

constexpr std::array<std::string_view, 4> OptionsWithValue = {"--drive", "--printer", "--keys", "--screen"};

}  // namespace

UtilityCommandLine parseUtilityCommandLine(const std::vector<std::string>& arguments) {
  UtilityCommandLine result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      result.help = true;
    } else if (argument == "--version") {
      result.version = true;
    } else if (std::ranges::find(OptionsWithValue, argument) != OptionsWithValue.end()) {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      result.platformOptions.push_back(argument);
      result.platformOptions.push_back(arguments[++i]);
    } else if (argument.starts_with("--")) {
      throw std::invalid_argument("unknown option " + argument);
    } else if (!result.command) {
      result.command = argument;
    } else {
      result.arguments.push_back(argument);
    }
  }
  const bool scripted = std::ranges::find(result.platformOptions, "--keys") != result.platformOptions.end();
  if (result.command && scripted) throw std::invalid_argument("--keys goes with the menu, not with a command");
  return result;
}

std::string utilityUsageText() {
  return "Usage: kornix-utility [OPTION]... [COMMAND [ARGUMENT]...]\n"
         "Makes and keeps the indexes, field labels and exports of the film and video tape catalogue named in\n"
         "the settings (KORNIX.KXF) of the current directory. Without a command it shows its menu.\n"
         "\n"
         "Commands:\n"
         "  reindex              create or rebuild the three indexes (TITLE, STAR(s), DIRECTOR)\n"
         "  index [on|off]       switch the indexes on or off (on only while the three are sound);\n"
         "                       without an argument, say whether they are on\n"
         "  labels [NUMBER NAME] list the eleven field labels, or rename label NUMBER (1 to 11);\n"
         "                       an empty NAME (\"\") brings back its default\n"
         "  check                check the data files, links, entry count and indexes; exits 1 when\n"
         "                       anything is wrong\n"
         "  export [FILE]        write the catalogue as CSV (UTF-8) to FILE, or to standard output\n"
         "  import FILE          add the entries of a CSV file to the catalogue\n"
         "\n"
         "Options:\n"
         "  --drive X=DIR        the drive letter X: in file names means the directory DIR (repeatable)\n"
         "  --keys FILE          menu only: take the keys from FILE (- for standard input)\n"
         "  --screen FILE        with --keys: write the screen shown to FILE at every {dump} and at the end\n"
         "  --help               show this help and exit\n"
         "  --version            show the version and exit\n"
         "\n"
         "Errors go to standard error; the exit status is 0 on success, 1 when a command fails or check finds\n"
         "a problem, 2 for a bad command line.\n";
}

}  // namespace kornix::utility
