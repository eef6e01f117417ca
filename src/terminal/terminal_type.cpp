/*
 * Judges whether a terminal type can carry the screen by loading its terminfo description for a
 * moment and asking it for a few capabilities. The name comes from the caller or from TERM. A
 * failed lookup is explained first, then what a type that was found cannot do.
 */
#include "terminal/terminal_type.h"

#include <cstdlib>

#include "terminal/screen.h"

// Both must stand before curses.h, which reads them; the second keeps it from defining its
// functions as macros too.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace kornix::terminal {

namespace {

std::string needed() {
  return "kornix needs a full-screen terminal of at least " + std::to_string(Screen::Columns) + " columns and " +
         std::to_string(Screen::Rows) +
         " rows: set TERM to the terminal's type (such as xterm-256color, screen or linux)";
}

// tigetstr answers null for a capability the entry lacks and -1 for a name that is no string
// capability, so both count as absent.
bool hasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

std::string terminalTypeName(const std::optional<std::string>& type) {
  // A type that is given wins even when it is empty; TERM is consulted just when there is none.
  if (type) return *type;
  const char* fromEnvironment = std::getenv("TERM");
  return fromEnvironment ? fromEnvironment : "";
}

std::optional<std::string> unfitTerminalType(const std::optional<std::string>& type, int outputDescriptor) {
  const std::string name = terminalTypeName(type);
  if (name.empty()) return "TERM is not set; " + needed();
  const std::string term = "TERM=" + name;
  // The description is read for this look only: whatever terminal curses had in force stays in force.
  TERMINAL* const inForce = cur_term;
  int status = 0;
  // Because status is passed, setupterm reports a failure through it instead of printing a message
  // and ending the program.
  const int read = setupterm(name.c_str(), outputDescriptor, &status);
  TERMINAL* const looked = cur_term != inForce ? cur_term : nullptr;
  // These answers come from cur_term, so they are read before it is put back. tigetflag gives 0 or
  // -1 for a flag that is not there, hence the test for more than 0.
  const bool hardCopy = looked && tigetflag("hc") > 0;
  const bool generic = looked && tigetflag("gn") > 0;
  const bool placesCursor = looked && hasString("cup");
  // The former terminal goes back first, so that cur_term does not point at the description freed
  // next.
  set_curterm(inForce);
  if (looked) del_curterm(looked);
  if (read != OK) {
    if (status == 1) return term + " is a hard-copy terminal; " + needed();
    if (status == -1) return term + ": this system has no terminfo database; " + needed();
    return term + " is a terminal type this system has no terminfo entry for; " + needed() + ", or install its entry";
  }
  if (hardCopy) return term + " is a hard-copy terminal; " + needed();
  if (generic || !placesCursor) return term + " cannot place the cursor; " + needed();
  return std::nullopt;
}

}  // namespace kornix::terminal
