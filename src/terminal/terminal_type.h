#pragma once

#include <optional>
#include <string>

namespace kornix::terminal {

// Why a terminal of this terminfo type (TERM's value when there is none) cannot carry the program's screen, as
// one line naming the type and what is needed: TERM unset, a type without a terminfo entry, a hard-copy
// terminal, one that cannot place the cursor (dumb). Nothing when it can. `outputDescriptor` is the terminal
// the type is for.
// The terminfo type: `type`, or TERM's value, or "" when TERM is not set.
std::string terminalTypeName(const std::optional<std::string>& type);

std::optional<std::string> unfitTerminalType(const std::optional<std::string>& type, int outputDescriptor);

}  // namespace kornix::terminal
