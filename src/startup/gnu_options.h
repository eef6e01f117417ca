#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kornix::startup {

// An option a program takes: `--name` (given in full or by any unique abbreviation), optionally a one-letter
// `-x` as well, with or without a value.
struct OptionRule {
  std::string_view name;
  char letter = 0;
  bool takesValue = false;
};

struct GivenOption {
  std::string_view name;  // the rule's full name
  std::string value;
  bool hasValue = false;  // the rule takes a value (which may be empty)
};

struct ParsedArguments {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
};

// Reads a command line by the GNU conventions: `--name=value` and `--name value`, `-x` letters that may be
// grouped (`-hV`), options and operands in any order, `--` ending the options and `-` an operand. Throws
// std::invalid_argument with one line for the user on an unknown, ambiguous or malformed option.
ParsedArguments parseOptions(const std::vector<std::string>& arguments, std::span<const OptionRule> rules);

}  // namespace kornix::startup
