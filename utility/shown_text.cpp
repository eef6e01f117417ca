#include "utility/shown_text.h"

#include <cstdint>

namespace kornix::utility {

namespace {

// The bytes of the UTF-8 character that begins at `at` when it is a printable one (not a C1 control), else 0.
std::size_t printableCharacter(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
  } else {
    return 0;  // a control character, DEL, or a byte no UTF-8 character begins with
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;  // not UTF-8
  if (code >= 0x80 && code <= 0x9F) return 0;  // a C1 control
  return length;
}

void appendEscape(std::string& shown, std::uint8_t byte) {
  constexpr std::string_view Named = "abtnvfr";  // the escapes of the bytes 7 to 13
  if (byte >= 7 && byte <= 13) {
    shown += '\\';
    shown += Named[byte - 7];
    return;
  }
  shown += '\\';
  shown += static_cast<char>('0' + (byte >> 6));
  shown += static_cast<char>('0' + ((byte >> 3) & 7));
  shown += static_cast<char>('0' + (byte & 7));
}

}  // namespace

bool needsEscapes(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = printableCharacter(text, at);
    if (length == 0) return true;
    at += length;
  }
  return false;
}

std::string shownText(std::string_view text) {
  if (!needsEscapes(text)) return std::string(text);
  std::string shown = "$'";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = printableCharacter(text, at);
    if (length == 0) {
      appendEscape(shown, static_cast<std::uint8_t>(text[at++]));
      continue;
    }
    if (text[at] == '\\' || text[at] == '\'') shown += '\\';
    shown.append(text.substr(at, length));
    at += length;
  }
  return shown + "'";
}

std::string quotedText(std::string_view text) {
  if (needsEscapes(text)) return shownText(text);
  // Built by appending: GCC 12's optimiser takes a prefix put before a string for an overlapping copy.
  std::string quoted = "\"";
  quoted.append(text);
  quoted += '"';
  return quoted;
}

}  // namespace kornix::utility
