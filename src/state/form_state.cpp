/*
 * Keeps the form's cells in one flat array, where each access goes through the same bounds check,
 * and tracks which pages are drawn.
 */
#include "state/form_state.h"

#include <stdexcept>

namespace kornix::state {

FormGrid::FormGrid() { cells_.fill(EmptyCell); }

// Cells lie row after row: row 4, column 8 is 4 * 71 + 8 = 292, and the last cell, 29,70, is 2129.
std::size_t FormGrid::index(int row, int column) {
  if (row < 0 || row >= Rows || column < 0 || column >= Columns) {
    throw std::out_of_range("form grid cell " + std::to_string(row) + "," + std::to_string(column));
  }
  return static_cast<std::size_t>(row * Columns + column);
}

std::optional<std::uint8_t> FormGrid::cell(int row, int column) const {
  const std::uint16_t content = cells_[index(row, column)];
  if (content == EmptyCell) return std::nullopt;
  // EmptyCell is 0x100, just beyond a byte, so a cell that gets here narrows without loss.
  return static_cast<std::uint8_t>(content);
}

void FormGrid::set(int row, int column, std::uint8_t character) { cells_[index(row, column)] = character; }

void FormGrid::empty(int row, int column) { cells_[index(row, column)] = EmptyCell; }

// Empty cells close up, so the result may be shorter than the range; `first` beyond `last` gives
// an empty string.
std::string FormGrid::text(int row, int first, int last) const {
  std::string result;
  for (int column = first; column <= last; ++column) {
    if (const auto character = cell(row, column)) result += static_cast<char>(*character);
  }
  return result;
}

void FormGrid::emptyCells(int row, int first, int last) {
  for (int column = first; column <= last; ++column) empty(row, column);
}

void FormState::resetForMenu() {
  setMode(FormMode::NewEntry);
  clearPagesDrawn();
  formPage = 1;
}

// Pages count from 1. Page 0 wraps to a huge index and fails in at() with std::out_of_range, as
// page 4 does.
bool FormState::pageDrawn(int page) const { return pageDrawn_.at(static_cast<std::size_t>(page - 1)); }

void FormState::setPageDrawn(int page, bool drawn) { pageDrawn_.at(static_cast<std::size_t>(page - 1)) = drawn; }

}  // namespace kornix::state
