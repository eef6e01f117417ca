#include "utility/csv/formula_guard.h"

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

}  // namespace

// A cell that begins a formula, or guards before one.
bool needsFormulaGuard(std::string_view cell) {
  const std::size_t guards = cell.find_first_not_of(Guard);
  return guards != std::string_view::npos && beginsAFormula(cell.substr(guards));
}

std::string guardedCell(std::string_view cell) {
  std::string text;
  if (needsFormulaGuard(cell)) text.push_back(Guard);
  return text.append(cell);
}

std::string_view unguardedCell(std::string_view cell) {
  if (!cell.empty() && cell.front() == Guard && needsFormulaGuard(cell.substr(1))) return cell.substr(1);
  return cell;
}

}  // namespace kornix::utility
