/*
 * Converts between code page 437 and Unicode, for single characters and for whole texts in UTF-8.
 * One table gives the glyph of every byte; a second, derived from it at compile time and sorted,
 * serves the way back. Text going out is mapped byte by byte and encoded, while text coming in is
 * decoded first and then looked up, with either a question mark or a stop for what has no code.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kornix::text {

namespace {

// The glyph of every byte as the PC draws it. 0 draws as a blank; 1 to 31 and 127 are the PC's graphic
// characters, not controls.
constexpr std::array<char32_t, 256> Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32-39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40-47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48-55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56-63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64-71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72-79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80-87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88-95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96-103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104-111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112-119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120-127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// The non-ASCII glyphs sorted by character, for looking a character up.
constexpr auto ReverseTable = [] {
  // Room for 161 entries: the 160 codes outside 32 to 126, without 0, and one slot that stays {0,
  // 0}. That slot sorts to the front and is not matched, as unicodeToCp437 answers characters
  // below 0x80 before it searches.
  std::array<ReverseEntry, 256 - 95> table{};
  std::size_t next = 0;
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    table[next++] = {Glyphs[code], static_cast<std::uint8_t>(code)};
  }
  // The binary search in unicodeToCp437 depends on this order, since the glyphs do not rise with
  // their codes.
  std::sort(table.begin(), table.end());
  return table;
}();
static_assert(ReverseTable.size() == 31 + 1 + 128 + 1);

// The lead byte tells the length and each further byte carries six bits: U+2502 becomes E2 94 82.
void appendUtf8(std::string& out, char32_t c) {
  auto byte = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

// Decodes the UTF-8 sequence at text[pos], advancing pos. A malformed sequence (overlong, surrogate, out of
// range, cut short) yields nothing and skips one byte.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
  // Needs pos below text.size(). Moving on by one here means that a failure below skips just the
  // lead byte, so the bytes after it get their own try.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int continuation = 0;
  char32_t c = 0;
  // The smallest character that needs this length; a lower result is an overlong spelling. C0 80,
  // for example, decodes to 0, which is below 0x80.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    continuation = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    continuation = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    continuation = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // Checked before the loop, which would otherwise read past the end of a sequence cut short.
  if (pos + continuation > text.size()) return std::nullopt;
  for (int i = 0; i < continuation; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  // The continuation bytes are consumed only now that the whole sequence has proved valid.
  pos += continuation;
  return c;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) { return Glyphs[code]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
  // Characters below 0x80 keep their number, controls included, so this is not the exact reverse
  // of cp437ToUnicode: U+0001 and U+263A both give 1, U+007F and U+2302 both give 127.
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  // Paired with 0, the lowest code, the key sorts no later than the entry for the same character,
  // so lower_bound lands on that entry if there is one. U+00E9 finds code 130.
  const auto found = std::lower_bound(ReverseTable.begin(), ReverseTable.end(), ReverseEntry{character, 0});
  if (found == ReverseTable.end() || found->first != character) return std::nullopt;
  return found->second;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  // A lower bound: glyphs beyond ASCII take two or three bytes, and the string grows for them.
  out.reserve(text.size());
  for (const char c : text) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// Differs from cp437ToUtf8 below 0x80, where bytes are kept as they are: 1 stays a control byte
// instead of becoming U+263A, and NUL does not turn into a blank.
std::string cp437NameToUtf8(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // Where char is signed, a byte from 128 up is negative and would pass the test below as ASCII
    // without this cast.
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      out.push_back(c);
    } else {
      appendUtf8(out, cp437ToUnicode(code));
    }
  }
  return out;
}

std::string utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto character = decodeUtf8(text, pos);
    const auto code = character ? unicodeToCp437(*character) : std::nullopt;
    // A valid character without a code costs one question mark, a malformed sequence one for each
    // byte skipped: E2 82 AC gives one, but E2 82 cut short gives two.
    out.push_back(static_cast<char>(code.value_or('?')));
  }
  return out;
}

// Stops at the first character that has no code and keeps what was converted before it. For a,
// U+00E9, U+20AC the text holds the bytes 61 82, stoppedAt is 3 and refused is U+20AC.
StrictCp437 utf8ToCp437Strictly(std::string_view text) {
  StrictCp437 result;
  result.text.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {  // ASCII, the common case, maps to itself
      result.text.push_back(text[pos++]);
      continue;
    }
    // decodeUtf8 moves pos, so the start is kept to report where the refused sequence begins, as a
    // byte offset into the input.
    const std::size_t start = pos;
    const auto character = decodeUtf8(text, pos);
    const auto code = character ? unicodeToCp437(*character) : std::nullopt;
    if (!code) {
      result.complete = false;
      result.stoppedAt = start;
      // Empty when the bytes were malformed, which lets a caller tell that from a valid character
      // the code page lacks.
      result.refused = character;
      return result;
    }
    result.text.push_back(static_cast<char>(*code));
  }
  return result;
}

}  // namespace kornix::text
