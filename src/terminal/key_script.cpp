/*
 * Translates between the text notation of key scripts and lists of ScriptItem, in both directions.
 * parseKeyScript() pulls characters from a Reader, which checks the UTF-8 and tracks the position,
 * and turns them into items directly or by way of namedKey(). keyScriptText() goes the other way
 * and searches the same NamedKeys table, so a name added there is both read and written. Errors in
 * a script carry the position of the character or brace at fault.
 */
#include "terminal/key_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "text/cp437.h"

namespace kornix::terminal {

KeyScriptError::KeyScriptError(int line, int column, const std::string& problem)
    : std::runtime_error("key script, line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + problem),
      line_(line),
      column_(column) {}

namespace {

// Searched from the front in both directions, and names must match in case. If two names shared a
// key, the first would be the one written. The array's size has to be raised along with a new
// entry.
constexpr std::array<std::pair<std::string_view, KeyStroke>, 24> NamedKeys{{
    {"Enter", KeyStroke::character(keycode::Enter)},
    {"Esc", KeyStroke::character(keycode::Esc)},
    {"Tab", KeyStroke::character(keycode::Tab)},
    {"BS", KeyStroke::character(keycode::Backspace)},
    {"Up", KeyStroke::extended(scan::Up)},
    {"Down", KeyStroke::extended(scan::Down)},
    {"Left", KeyStroke::extended(scan::Left)},
    {"Right", KeyStroke::extended(scan::Right)},
    {"Home", KeyStroke::extended(scan::Home)},
    {"End", KeyStroke::extended(scan::End)},
    {"PgUp", KeyStroke::extended(scan::PgUp)},
    {"PgDn", KeyStroke::extended(scan::PgDn)},
    {"Ins", KeyStroke::extended(scan::Ins)},
    {"Del", KeyStroke::extended(scan::Del)},
    {"F1", KeyStroke::extended(scan::functionKey(1))},
    {"F2", KeyStroke::extended(scan::functionKey(2))},
    {"F3", KeyStroke::extended(scan::functionKey(3))},
    {"F4", KeyStroke::extended(scan::functionKey(4))},
    {"F5", KeyStroke::extended(scan::functionKey(5))},
    {"F6", KeyStroke::extended(scan::functionKey(6))},
    {"F7", KeyStroke::extended(scan::functionKey(7))},
    {"F8", KeyStroke::extended(scan::functionKey(8))},
    {"F9", KeyStroke::extended(scan::functionKey(9))},
    {"F10", KeyStroke::extended(scan::functionKey(10))},
}};

std::optional<KeyStroke> namedKey(std::string_view name) {
  for (const auto& [keyName, key] : NamedKeys) {
    if (keyName == name) return key;
  }
  // Takes decimal digits only: from_chars reads no plus sign, and no minus for an unsigned value,
  // and rest must reach the end. `#171` gives code 171, while `#`, `#12x` and `#256` are no key.
  if (name.size() >= 2 && name[0] == '#') {
    unsigned code = 0;
    const char* end = name.data() + name.size();
    auto [rest, error] = std::from_chars(name.data() + 1, end, code);
    if (error == std::errc{} && rest == end && code <= 255) {
      return KeyStroke::character(static_cast<std::uint8_t>(code));
    }
  }
  return std::nullopt;
}

// Walks the text one UTF-8 character at a time and knows where it is.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return offset_ == text_.size(); }
  // Only when atEnd() is false; the same holds for next().
  char peekByte() const { return text_[offset_]; }
  int line() const { return line_; }
  int column() const { return column_; }

  char32_t next() {
    const auto lead = static_cast<unsigned char>(text_[offset_]);
    // The lead byte's high bits give the length, and 0 marks a byte that cannot lead. For ½, C2
    // BD, the length is 2, the mask 0x7F >> 2 keeps 2 of the lead, and (2 << 6) | 0x3D is 0xBD.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || offset_ + length > text_.size()) fail("not UTF-8 text");
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const auto follow = static_cast<unsigned char>(text_[offset_ + i]);
      if ((follow & 0xC0) != 0x80) fail("not UTF-8 text");
      value = (value << 6) | (follow & 0x3F);
    }
    // A character spelt longer than it needs (C0 8A for a line end), a surrogate or a code past Unicode's
    // end is no UTF-8 either.
    constexpr char32_t Shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < Shortest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) fail("not UTF-8 text");
    // The position moves only after every check has passed, so fail() reports the start of the bad
    // character.
    offset_ += length;
    if (value == U'\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    return value;
  }

  // The text up to the next '}', which is consumed; the reader stands after the opening '{'.
  std::optional<std::string_view> braced() {
    // A search by byte is enough, since no byte of a longer UTF-8 character equals `}`. Without a
    // closing brace the reader does not move.
    const auto close = text_.find('}', offset_);
    if (close == std::string_view::npos) return std::nullopt;
    const auto name = text_.substr(offset_, close - offset_);
    while (offset_ <= close) next();
    return name;
  }

  [[noreturn]] void fail(const std::string& problem) const { throw KeyScriptError(line_, column_, problem); }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

std::vector<ScriptItem> parseKeyScript(std::string_view text) {
  struct Position {
    int line;
    int column;
  };
  std::vector<ScriptItem> items;
  std::optional<Position> aheadAt;  // where the {ahead} stands that waits for its key
  // Every key goes through here, so a pending {ahead} is used up by exactly one key.
  const auto addKey = [&](KeyStroke key) {
    items.push_back(aheadAt ? ScriptItem::typedAhead(key) : ScriptItem::typed(key));
    aheadAt.reset();
  };
  // Only while aheadAt is set. The error points at the {ahead} itself, not at the place where the
  // missing key was noticed.
  const auto failAhead = [&] {
    throw KeyScriptError(aheadAt->line, aheadAt->column, "{ahead} must stand before a key");
  };

  Reader reader(text);
  while (!reader.atEnd()) {
    // Taken before next() moves on, so that errors point at the start of the item, for a braced
    // name its `{`.
    const Position at{reader.line(), reader.column()};
    const char32_t character = reader.next();
    // Skipped without touching aheadAt, so {ahead} may end one line and its key begin the next.
    if (character == U'\r' || character == U'\n') continue;
    if (character != U'{') {
      const auto code = text::unicodeToCp437(character);
      if (!code) throw KeyScriptError(at.line, at.column, "a character that code page 437 lacks");
      addKey(KeyStroke::character(*code));
    } else if (!reader.atEnd() && reader.peekByte() == '{') {
      reader.next();
      addKey(KeyStroke::character('{'));
    } else if (const auto name = reader.braced(); !name) {
      throw KeyScriptError(at.line, at.column, "'{' without '}'");
    } else if (*name == "dump") {
      if (aheadAt) failAhead();
      items.push_back(ScriptItem::dump());
    } else if (*name == "ahead") {
      if (aheadAt) failAhead();
      aheadAt = at;
    } else if (const auto key = namedKey(*name)) {
      addKey(*key);
    } else {
      throw KeyScriptError(at.line, at.column, "unknown key {" + std::string(*name) + "}");
    }
  }
  // The text ended with an {ahead} that no key followed.
  if (aheadAt) failAhead();
  return items;
}

std::string keyScriptText(const std::vector<ScriptItem>& items) {
  std::string text;
  for (const ScriptItem& item : items) {
    if (item.isDump()) {
      text += "{dump}";
      continue;
    }
    if (item.ahead) text += "{ahead}";
    // Names come first, so Enter, Esc, Tab and Backspace are written as such and not as {#N}.
    const auto named = std::find_if(NamedKeys.begin(), NamedKeys.end(),
                                    [&](const auto& namedKey) { return namedKey.second == item.key; });
    if (named != NamedKeys.end()) {
      text += '{';
      text += named->first;
      text += '}';
    } else if (item.key.isExtended() && item.key.scan != 0) {
      throw std::invalid_argument("the extended key of scan code " + std::to_string(item.key.scan) +
                                  " has no name in the key notation");
    } else if (item.key.code == '{') {
      text += "{{";
    } else if (item.key.code >= 32 && item.key.code < 127) {
      text += static_cast<char>(item.key.code);
    } else {
      // Takes the codes below 32 that have no name, and 127 and up: 171 becomes {#171}.
      text += "{#" + std::to_string(item.key.code) + "}";
    }
  }
  return text;
}

}  // namespace kornix::terminal
