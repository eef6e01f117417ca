#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kornix::form {

// The characters the form draws with (code page 437).
inline constexpr std::uint8_t FillCharacter = 177;  // an empty cell of a field
inline constexpr std::uint8_t LeftMarker = 17;
inline constexpr std::uint8_t RightMarker = 16;
inline constexpr std::uint8_t HeaderBlock = 178;  // the pattern of the title row

// How a character of a field appears on the form: as its glyph, except the control characters (below 32), which
// appear as blanks; the cell keeps the character as typed.
constexpr std::uint8_t glyphOf(std::uint8_t character) { return character < 32 ? std::uint8_t{' '} : character; }

inline std::string shownText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) c = static_cast<char>(glyphOf(static_cast<std::uint8_t>(c)));
  return shown;
}

}  // namespace kornix::form
