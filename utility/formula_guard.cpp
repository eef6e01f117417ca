#include "utility/formula_guard.h"

namespace kornix::utility {

namespace {

constexpr char Guard = '\'';

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A sign, digits with an optional point and decimals (or a point and decimals), and nothing else.
bool isSignedPlainNumber(std::string_view cell) {
  std::size_t at = 1;  // past the sign
  std::size_t digits = 0;
  while (at < cell.size() && isDigit(cell[at])) ++at, ++digits;
  if (at < cell.size() && cell[at] == '.') {
    ++at;
    while (at < cell.size() && isDigit(cell[at])) ++at, ++digits;
  }
  return digits > 0 && at == cell.size();
}

bool beginsAFormula(std::string_view cell) {
  if (cell.empty()) return false;
  switch (cell.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r': return true;
    case '+':
    case '-': return !isSignedPlainNumber(cell);
    default: return false;
  }
}

// Whether the export writes the cell with a guard: it begins a formula, or it is guards before one.
bool needsGuard(std::string_view cell) {
  const std::size_t guards = cell.find_first_not_of(Guard);
  return guards != std::string_view::npos && beginsAFormula(cell.substr(guards));
}

}  // namespace

void appendGuardedCell(std::string& text, std::string_view cell) {
  if (needsGuard(cell)) text.push_back(Guard);
  text += cell;
}

std::string guardedCell(std::string_view cell) {
  std::string text;
  appendGuardedCell(text, cell);
  return text;
}

std::string_view unguardedCell(std::string_view cell) {
  if (!cell.empty() && cell.front() == Guard && needsGuard(cell.substr(1))) return cell.substr(1);
  return cell;
}

}  // namespace kornix::utility
