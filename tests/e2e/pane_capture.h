#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kornix::e2e {

// How tmux draws a cell: colours as tmux's indexes (0 to 255), -1 for the terminal's default.
struct CellStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

struct PaneCell {
  std::string glyph = " ";  // one character, UTF-8
  CellStyle style;
};

// A pane as `capture-pane -p -e` prints it, taken apart into cells. Rows and columns count from 1; a cell
// beyond what tmux printed is a blank in the default style.
class PaneCapture {
 public:
  static PaneCapture parse(std::string_view escapedText, int columns);

  int rows() const { return static_cast<int>(rows_.size()); }
  // The row as text, blanks at its end left off.
  std::string row(int row) const;
  std::string text(int row, int column, int length) const;
  PaneCell cell(int row, int column) const;
  // The whole pane as rows of text, for messages.
  std::string screenText() const;
  // Whether a row holds the text, blanks at its end included.
  bool contains(std::string_view text) const;

 private:
  int columns_ = 0;
  std::vector<std::vector<PaneCell>> rows_;
};

}  // namespace kornix::e2e
