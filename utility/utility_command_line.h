#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kornix::utility {

// kornix-utility's command line: platform options (handed to the catalogue program's own parser) and, for
// scripts, a command with its arguments. Without a command the utility shows its menu.
struct UtilityCommandLine {
  std::vector<std::string> platformOptions;  // --drive, --printer, --keys, --screen with their values
  std::optional<std::string> command;
  std::vector<std::string> arguments;
  bool strict = false;  // --strict: import refuses a VALUE whose number is not plain
  bool html = false;  // export --html: the web page instead of CSV
  bool help = false;
  bool version = false;
};

// Throws std::invalid_argument with a message for the user.
UtilityCommandLine parseUtilityCommandLine(const std::vector<std::string>& arguments);

std::string utilityUsageText();

}  // namespace kornix::utility
