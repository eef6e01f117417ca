/*
 * Turns the text tmux prints for a pane, escape sequences included, into rows of cells and answers
 * questions about them. parse() goes through the text once with a running style: colour sequences
 * change it, each character is stored with the style of that moment, and a newline closes the row.
 * Reading goes through cell(), which gives a blank for a place outside the stored cells, so
 * callers need no range checks of their own.
 */
#include "e2e/pane_capture.h"

#include <cstddef>
#include <vector>

namespace kornix::e2e {

namespace {

// "38;5;15" gives {38, 5, 15}. The list begins with a 0 and each separator adds another, so an
// empty list gives {0}, the reset, and a value left out counts as 0.
std::vector<int> parameters(std::string_view list) {
  std::vector<int> values{0};
  for (const char c : list) {
    if (c == ';' || c == ':') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      values.back() = values.back() * 10 + (c - '0');
    }
  }
  return values;
}

// Applies one "select graphic rendition" sequence.
void apply(CellStyle& style, const std::vector<int>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      style = CellStyle{};
    } else if (code == 1) {
      style.bold = true;
    } else if (code == 5) {
      style.blink = true;
    } else if (code == 7) {
      style.reverse = true;
    } else if (code == 22) {
      style.bold = false;
    } else if (code == 25) {
      style.blink = false;
    } else if (code == 27) {
      style.reverse = false;
    } else if (code >= 30 && code <= 37) {
      style.foreground = code - 30;
    } else if (code >= 40 && code <= 47) {
      style.background = code - 40;
    } else if (code >= 90 && code <= 97) {
      // 97 gives 97 - 90 + 8 = 15, the index that 38;5;15 gives too, so equal colours compare
      // equal in either form.
      style.foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      style.background = code - 100 + 8;
    } else if (code == 39) {
      style.foreground = -1;
    } else if (code == 49) {
      style.background = -1;
    } else if ((code == 38 || code == 48) && i + 1 < codes.size()) {
      int& colour = code == 38 ? style.foreground : style.background;
      if (codes[i + 1] == 5 && i + 2 < codes.size()) {
        colour = codes[i + 2];
        // Steps over the codes just used. In 38;5;1 the 5 would otherwise switch on blink and the
        // 1 bold.
        i += 2;
      } else if (codes[i + 1] == 2 && i + 4 < codes.size()) {
        // Direct colours are placed above the 256 indexes: black, 0;0;0, becomes 256 and cannot be
        // taken for index 0.
        colour = 256 + (codes[i + 2] << 16 | codes[i + 3] << 8 | codes[i + 4]);
        i += 4;
      }
    }
  }
}

// The high bits of the first byte tell the length: 0xE2, with which ▓ begins, gives 0xE after the
// shift by 4, so 3 bytes. A byte that begins no character counts as 1, so parse() still moves on.
std::size_t utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

}  // namespace

PaneCapture PaneCapture::parse(std::string_view escapedText, int columns) {
  PaneCapture capture;
  capture.columns_ = columns;
  CellStyle style;  // tmux carries the style from one line to the next
  std::vector<PaneCell> line;
  std::size_t i = 0;
  while (i < escapedText.size()) {
    const char c = escapedText[i];
    if (c == '\n') {
      capture.rows_.push_back(std::move(line));
      // A moved-from vector has no specified contents; clear() makes it an empty line again.
      line.clear();
      ++i;
    } else if (c == '\x1b' && i + 1 < escapedText.size() && escapedText[i + 1] == '[') {
      const std::size_t end = escapedText.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
      // A sequence without its final letter ends the parsing; the cells read before it are kept.
      if (end == std::string_view::npos) break;
      // For ESC [ 3 1 m at i = 0 the end is 4, and 4 - 0 - 2 = 2 characters, "31", are read.
      // Sequences with another final letter are skipped and leave no cell.
      if (escapedText[end] == 'm') apply(style, parameters(escapedText.substr(i + 2, end - i - 2)));
      i = end + 1;
    } else {
      const std::size_t length = utf8Length(static_cast<unsigned char>(c));
      // One character makes one cell, so columns agree with the screen only for characters one
      // column wide.
      line.push_back({std::string(escapedText.substr(i, length)), style});
      i += length;
    }
  }
  // A last line without a newline still counts as a row, but an empty one does not.
  if (!line.empty()) capture.rows_.push_back(std::move(line));
  return capture;
}

std::string PaneCapture::row(int row) const {
  std::string text = this->text(row, 1, row >= 1 && row <= rows() ? static_cast<int>(rows_[row - 1].size()) : 0);
  // In a row of blanks nothing is found, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PaneCapture::text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length; ++c) text += cell(row, c).glyph;
  return text;
}

PaneCell PaneCapture::cell(int row, int column) const {
  if (row < 1 || row > rows()) return {};
  const auto& line = rows_[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(line.size())) return {};
  return line[static_cast<std::size_t>(column - 1)];
}

std::string PaneCapture::screenText() const {
  std::string text;
  for (int r = 1; r <= rows(); ++r) text += row(r) + '\n';
  return text;
}

bool PaneCapture::contains(std::string_view wanted) const {
  for (int r = 1; r <= rows(); ++r) {
    // Searches the full width, filled up with blanks, so a text ending in blanks is found even
    // where tmux left them off. A text that runs over two rows is not found.
    if (text(r, 1, columns_).find(wanted) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kornix::e2e
