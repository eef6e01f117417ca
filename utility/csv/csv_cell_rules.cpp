/*
 * Turns an import cell from UTF-8 into code page 437, or refuses it with a message that tells the
 * fault and where it is. Control characters are looked for first, on the raw bytes; then the
 * strict conversion runs, and its result separates text that is not UTF-8 from a character the
 * page lacks. The widest field is worked out from the record layout, so it follows any change
 * there.
 */
#include "utility/csv/csv_cell_rules.h"

#include <algorithm>
#include <cstdio>

#include "catalog/catalog_record.h"
#include "text/cp437.h"
#include "utility/shown_text.h"

namespace kornix::utility {

namespace {

// A control character, which no field may hold: every code below 32 but the line breaks, and DEL. In UTF-8
// these bytes stand only for themselves.
bool isControlCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (code < 0x20 && c != '\r' && c != '\n') || code == 0x7F;
}

std::string unicodeName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

}  // namespace

std::size_t widestField() {
  std::size_t widest = 0;
  for (int i = 0; i < catalog::FieldCount; ++i) {
    widest = std::max(widest, catalog::fieldLocation(static_cast<catalog::Field>(i)).width);
  }
  return widest;
}

std::string cp437Cell(std::string_view cell, std::uint64_t row, const std::string& column) {
  const auto control = std::ranges::find_if(cell, isControlCharacter);
  if (control != cell.end()) {
    // Counts characters, not bytes, by passing over UTF-8 continuation bytes: a tab after "é" has
    // 1 before it and is reported at character 2.
    const auto before = std::count_if(cell.begin(), control, [](char c) { return (c & 0xC0) != 0x80; });
    throw BadRow(row, column + " holds the control character " + unicodeName(static_cast<unsigned char>(*control)) +
                          " at character " + std::to_string(before + 1) +
                          "; a field holds no control characters but line breaks");
  }
  const text::StrictCp437 converted = text::utf8ToCp437Strictly(cell);
  if (converted.complete) return converted.text;
  if (!converted.refused) throw BadRow(row, column + " is not UTF-8 text");
  const auto lead = static_cast<unsigned char>(cell[converted.stoppedAt]);
  // The lead byte tells the length, so that the message quotes the whole character: "€" begins
  // with E2 and takes 3 bytes.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;  // bytes of the refused UTF-8 character
  throw BadRow(row, column + " holds the character " + quotedText(cell.substr(converted.stoppedAt, length)) + " (" +
                        unicodeName(*converted.refused) + "), which code page 437 cannot hold");
}

}  // namespace kornix::utility
