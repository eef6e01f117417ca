#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kornix::text {

// Code page 437, the PC's character set, and Unicode. Every byte has a glyph: 0 to 31 and 127 are the PC's
// graphic characters (16 is U+25BA, 17 U+25C4, ...), 0 itself shows as a blank.
char32_t cp437ToUnicode(std::uint8_t code);
// The code page 437 byte for a Unicode character, or nothing when the page has no such character.
// ASCII maps to itself (control characters included).
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

// Whole texts: code page 437 bytes to UTF-8 (every byte as its glyph), and UTF-8 to code page 437 (characters
// the page lacks and malformed UTF-8 become '?').
std::string cp437ToUtf8(std::string_view text);
std::string utf8ToCp437(std::string_view text);
// A file name the program holds in code page 437 as this system spells names, in UTF-8: the characters above 127
// become their UTF-8 spelling, the others stay as they are.
std::string cp437NameToUtf8(std::string_view name);

// UTF-8 to code page 437 that refuses instead of replacing: the conversion stops at the first character that is
// malformed UTF-8 or that the page lacks.
struct StrictCp437 {
  std::string text;  // the bytes converted before the stop, or the whole text
  bool complete = true;
  std::size_t stoppedAt = 0;  // byte offset of the refused character in the UTF-8 text
  std::optional<char32_t> refused;  // that character; nothing when it was malformed UTF-8
};
StrictCp437 utf8ToCp437Strictly(std::string_view text);

}  // namespace kornix::text
