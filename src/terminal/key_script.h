#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key.h"

namespace kornix::terminal {

// One step of a key script: a key to deliver, or a request to dump the screen shown.
// A key typed ahead is delivered even while the program is busy; any other key only when it waits for one.
struct ScriptItem {
  enum class Kind { Key, Dump };

  Kind kind = Kind::Key;
  KeyStroke key{};
  bool ahead = false;

  static constexpr ScriptItem typed(KeyStroke k) { return {Kind::Key, k, false}; }
  static constexpr ScriptItem typedAhead(KeyStroke k) { return {Kind::Key, k, true}; }
  static constexpr ScriptItem dump() { return {Kind::Dump, {}, false}; }

  constexpr bool isDump() const { return kind == Kind::Dump; }
  friend constexpr bool operator==(const ScriptItem&, const ScriptItem&) = default;
};

// A script that cannot be read; line and column (counted in characters) are 1-based.
class KeyScriptError : public std::runtime_error {
 public:
  KeyScriptError(int line, int column, const std::string& problem);
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

// Reads the key notation (UTF-8 text). A character stands for itself as its code page 437 code; names in
// braces stand for keys: {Enter} {Esc} {Tab} {BS} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn}
// {Ins} {Del} {F1} to {F10}, {#N} for the character of code N (0 to 255) typed (so {#171}, like ½, is the
// character ½ and never F3, though F3 delivers that code), {{ for a brace; {dump} asks for
// a screen dump and {ahead} marks the key after it as typed ahead. Line ends (CR, LF) are ignored.
// Throws KeyScriptError.
std::vector<ScriptItem> parseKeyScript(std::string_view text);

// Writes items in the notation parseKeyScript reads back into the same items: printable ASCII as itself
// ("{{" for a brace), the keys that have names by their names, every other character as {#N}. An extended key
// without a name in the notation cannot be written: std::invalid_argument.
std::string keyScriptText(const std::vector<ScriptItem>& items);

}  // namespace kornix::terminal
