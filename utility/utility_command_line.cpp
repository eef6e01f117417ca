#include "utility/utility_command_line.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace kornix::utility {

namespace {

// --catalog-lock is kornix's own: the catalogue's lock handed on when it starts the utility.
constexpr std::array<std::string_view, 5> OptionsWithValue = {"--drive", "--printer", "--keys", "--screen",
                                                              "--catalog-lock"};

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
         "Makes and keeps the indexes, field labels and exports of the film and video\n"
         "tape catalogue that the settings (KORNIX.KXF) of the current directory name.\n"
         "Without a command it shows its menu.\n"
         "\n"
         "Commands:\n"
         "  reindex          create or rebuild the indexes on TITLE, STAR(s), DIRECTOR\n"
         "  index [on|off]   switch the indexes on (only while all three are sound) or\n"
         "                   off; without an argument, say whether they are on\n"
         "  labels           list the eleven field labels\n"
         "  labels N NAME    rename label N (1 to 11); \"\" brings back its default\n"
         "  check            check data files, links, entry count and indexes\n"
         "  export [FILE]    write the catalogue as CSV (UTF-8) to FILE or to the output\n"
         "  import FILE      add the entries of a CSV file to the catalogue\n"
         "\n"
         "Options:\n"
         "  --drive X=DIR    the drive letter X: in file names means DIR (repeatable)\n"
         "  --keys FILE      menu only: take the keys from FILE (- for standard input)\n"
         "  --screen FILE    with --keys: write the screen shown to FILE at every {dump}\n"
         "  --help           show this help and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "Errors go to standard error. Exit status: 0 done, 1 failed (or check found a\n"
         "problem), 2 a bad command line.\n";
}

}  // namespace kornix::utility
