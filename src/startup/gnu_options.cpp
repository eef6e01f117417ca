/*
 * Matches arguments against a table of rules and returns options under their full names, and
 * operands, both in the order given. `parseOptions` walks the arguments once, and `longRule` and
 * `letterRule` find the rule for each option. A value comes from the same argument or from the
 * next, which is then skipped. The returned names are views of the rules' text, which must outlive
 * the result.
 */
#include "startup/gnu_options.h"

#include <stdexcept>

namespace kornix::startup {

namespace {

// The rule a long option's name (before any '=') means: the one of that name, else the one it abbreviates.
const OptionRule& longRule(std::string_view given, std::span<const OptionRule> rules) {
  std::vector<const OptionRule*> abbreviated;
  for (const OptionRule& rule : rules) {
    // A full name wins even if a longer one starts with it: "printer" is found although
    // "printer-utf8" exists, while "print" fits both and is ambiguous.
    if (rule.name == given) return rule;
    // An empty name, as in "--=x", would abbreviate every rule; it is reported as unknown instead.
    if (!given.empty() && rule.name.starts_with(given)) abbreviated.push_back(&rule);
  }
  if (abbreviated.empty()) throw std::invalid_argument("unknown option --" + std::string(given));
  if (abbreviated.size() > 1) {
    std::string candidates;
    for (const OptionRule* rule : abbreviated) candidates += (candidates.empty() ? "--" : ", --") + std::string(rule->name);
    throw std::invalid_argument("option --" + std::string(given) + " is ambiguous (" + candidates + ")");
  }
  return *abbreviated.front();
}

const OptionRule& letterRule(char letter, std::span<const OptionRule> rules) {
  for (const OptionRule& rule : rules) {
    // Letter 0 marks a rule without a short form.
    if (rule.letter != 0 && rule.letter == letter) return rule;
  }
  throw std::invalid_argument(std::string("unknown option -") + letter);
}

}  // namespace

ParsedArguments parseOptions(const std::vector<std::string>& arguments, std::span<const OptionRule> rules) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves `i` on, so the value is not read again as an option. It is taken even if it starts
    // with '-'.
    auto nextValue = [&](std::string_view name) -> std::string {
      if (i + 1 >= arguments.size()) throw std::invalid_argument("--" + std::string(name) + " needs a value");
      return arguments[++i];
    };
    // Tested before the long options, which would read it as an empty name.
    if (argument == "--") {
      parsed.operands.insert(parsed.operands.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             arguments.end());
      break;
    }
    if (argument.starts_with("--")) {
      // The first '=' divides: "--drive=B=/x" gives the name "drive" and the value "B=/x".
      const std::size_t equals = argument.find('=');
      const std::string_view given =
          std::string_view(argument).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionRule& rule = longRule(given, rules);
      if (equals == std::string::npos) {
        parsed.options.push_back({rule.name, rule.takesValue ? nextValue(rule.name) : std::string(), rule.takesValue});
      } else if (rule.takesValue) {
        parsed.options.push_back({rule.name, argument.substr(equals + 1), true});
      } else {
        throw std::invalid_argument("option --" + std::string(rule.name) + " takes no value");
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      // "-hV" gives two options; a letter that takes a value ends the group.
      for (std::size_t letter = 1; letter < argument.size(); ++letter) {
        const OptionRule& rule = letterRule(argument[letter], rules);
        if (!rule.takesValue) {
          parsed.options.push_back({rule.name, {}});
          continue;
        }
        // The value is the rest of the group, else the next argument.
        const bool valueFollows = letter + 1 < argument.size();
        parsed.options.push_back({rule.name, valueFollows ? argument.substr(letter + 1) : nextValue(rule.name), true});
        break;
      }
    } else {
      // A lone "-" comes here too, being too short for a letter group.
      parsed.operands.push_back(argument);
    }
  }
  return parsed;
}

}  // namespace kornix::startup
