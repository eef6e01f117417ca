/*
 * Tells a plainly written number from other forms by scanning the cell once from left to right.
 */
#include "utility/csv/value_cell.h"

#include <algorithm>

namespace kornix::utility {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t& at) {
  const std::size_t first = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return at - first;
}

}  // namespace

bool isPlainNumberOrText(std::string_view cell) {
  if (std::ranges::none_of(cell, isDigit)) return true;
  // This finds a character, and one remains after a sign, because the cell is known to hold a
  // digit.
  std::size_t at = cell.find_first_not_of(' ');
  if (cell[at] == '+' || cell[at] == '-') ++at;
  std::size_t digits = digitsFrom(cell, at);
  if (at < cell.size() && cell[at] == '.') digits += digitsFrom(cell, ++at);
  // "1,200" stops at the comma after one digit and is refused.
  return digits > 0 && cell.find_first_not_of(' ', at) == std::string_view::npos;
}

}  // namespace kornix::utility
