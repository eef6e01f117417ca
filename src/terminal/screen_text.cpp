/*
 * Turns the page shown into plain text, row by row: NULs become blanks, the row is trimmed, and
 * what is left is converted to UTF-8.
 */
#include "terminal/screen_text.h"

#include <algorithm>

#include "terminal/screen.h"
#include "text/blank_trim.h"
#include "text/cp437.h"

namespace kornix::terminal {

std::string renderScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= Screen::Rows; ++row) {
    std::string cells = screen.shownRow(row);
    // A NUL cell draws as a blank but the trim strips spaces alone, so it has to become one first.
    std::replace(cells.begin(), cells.end(), '\0', ' ');
    text += text::cp437ToUtf8(text::withoutTrailingBlanks(cells));
    text += '\n';
  }
  return text;
}

}  // namespace kornix::terminal
