/*
 * Turns the shown rows of a screen into UTF-8 text, one line per row.
 */
#include "console/screen_text.h"

#include <algorithm>

#include "console/blank_trim.h"
#include "console/cp437.h"
#include "console/screen.h"

namespace kornix::console {

std::string renderScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= Screen::Rows; ++row) {
    std::string cells = screen.shownRow(row);
    // Done before the trim, so that empty cells at a row's end count as blanks.
    std::replace(cells.begin(), cells.end(), '\0', ' ');
    text += cp437ToUtf8(withoutTrailingBlanks(cells));
    text += '\n';
  }
  return text;
}

}  // namespace kornix::console
