/*
 * Splits the utility's arguments into its own flags, the options meant for the catalogue program's
 * parser, and a command with its arguments; it also holds the help text. The options are read by
 * the catalogue program's rules with two added, then sorted by name, and last come the checks that
 * an option fits the command. The options passed on are not judged here beyond that: runCommand
 * has them parsed later.
 */
#include "utility/utility_command_line.h"

#include <algorithm>
#include <stdexcept>

#include "startup/command_line.h"

namespace kornix::utility {

namespace {

// The catalogue program's options and the utility's own.
const std::vector<startup::OptionRule>& utilityOptionRules() {
  // Made once, from a copy of the catalogue program's rules, so options added there are accepted
  // here too and handed on unless the parser below picks them out by name.
  static const std::vector<startup::OptionRule> rules = [] {
    std::vector<startup::OptionRule> all = startup::optionRules();
    all.push_back({"strict"});
    all.push_back({"html"});
    return all;
  }();
  return rules;
}

}  // namespace

// Raises std::invalid_argument for an option that does not go with the command.
UtilityCommandLine parseUtilityCommandLine(const std::vector<std::string>& arguments) {
  const startup::ParsedArguments parsed = startup::parseOptions(arguments, utilityOptionRules());
  UtilityCommandLine result;
  for (const startup::GivenOption& option : parsed.options) {
    if (option.name == "strict") {
      result.strict = true;
    } else if (option.name == "help") {
      result.help = true;
    } else if (option.name == "html") {
      result.html = true;
    } else if (option.name == "version") {
      result.version = true;
    } else {
      // Handed on by their full names, for the catalogue program's own parser.
      result.platformOptions.push_back("--" + std::string(option.name));
      // The value follows as an argument of its own: --drive=X=DIR is handed on as "--drive" and
      // then "X=DIR".
      if (option.hasValue) result.platformOptions.push_back(option.value);
    }
  }
  // The first operand is the command and the rest are its arguments, so "labels 3 Main" gives the
  // command "labels" with "3" and "Main". Without operands the command stays unset. Whether the
  // command exists is found out only in runCommand.
  if (!parsed.operands.empty()) {
    result.command = parsed.operands.front();
    result.arguments.assign(parsed.operands.begin() + 1, parsed.operands.end());
  }
  // One search for the full name is enough, since the loop above writes options out in full.
  const bool scripted = std::ranges::find(result.platformOptions, "--keys") != result.platformOptions.end();
  if (result.command && scripted) throw std::invalid_argument("--keys goes with the menu, not with a command");
  // An unset command differs from every name, so --strict without a command is refused as well;
  // the same goes for --html.
  if (result.strict && result.command != "import") throw std::invalid_argument("--strict goes with import");
  if (result.html && result.command != "export") throw std::invalid_argument("--html goes with export");
  return result;
}

// Written by hand and tied to nothing: a command added to handlers() or an option added to the
// rules shows here only when its lines are added too.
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
         "  export --html [FILE]\n"
         "                   write it as one web page (HTML, UTF-8) instead\n"
         "  import FILE      add the entries of a CSV file to the catalogue; a VALUE\n"
         "                   that a total reads otherwise than it looks (\"12,50\" counts\n"
         "                   as 12, \"$9\" as 0) is imported with a warning\n"
         "  undelete N       make entry N, emptied by F4 twice in kornix (status 0) but\n"
         "                   still holding its data, an entry in use again\n"
         "\n"
         "Options:\n"
         "  --drive X=DIR    the drive letter X: in file names means DIR (repeatable)\n"
         "  --keys FILE      menu only: take the keys from FILE (- for standard input)\n"
         "  --screen FILE    with --keys: write the screen shown to FILE at every {dump}\n"
         "  --strict         import: refuse such a VALUE instead (write it as 12.00)\n"
         "  -h, --help       show this help and exit\n"
         "  -V, --version    show the version and exit\n"
         "\n"
         "Long options may be abbreviated while the abbreviation is unique;\n"
         "--OPTION=VALUE and --OPTION VALUE are the same; -- ends the options.\n"
         "Errors go to standard error. Exit status: 0 done, 1 failed (or check found a\n"
         "problem), 2 a bad command line.\n";
}

}  // namespace kornix::utility
