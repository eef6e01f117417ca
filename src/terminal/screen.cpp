/*
 * Keeps several pages of character cells in memory, each with its own cursor, and writes text to
 * them as a teletype would. Output goes to the page written_, while the shown functions read the
 * page shown_; the two may differ. Text passes from write() through put(), which stores cells in
 * the current colours and leaves line changes and scrolling to newLine(). Changes call touch()
 * only when they concern what is shown.
 */
#include "terminal/screen.h"

#include <algorithm>
#include <string>

#include "platform/platform_error.h"

namespace kornix::terminal {

namespace {

constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t Bell = 7;

void check(bool valid, const char* what) {
  if (!valid) throw platform::PlatformError(platform::errorcode::IllegalFunctionCall, "screen", what);
}

void checkPage(int page) { check(page >= 0 && page < Screen::Pages, "no such display page"); }

void checkPosition(int row, int column) {
  check(row >= 1 && row <= Screen::Rows && column >= 1 && column <= Screen::Columns,
        "position outside the screen");
}

}  // namespace

Screen::Screen() = default;

void Screen::setPages(int written, int shown) {
  // Both pages are checked before either is set, so a refused call changes nothing.
  checkPage(written);
  checkPage(shown);
  written_ = written;
  if (shown != shown_) {
    shown_ = shown;
    touch();
  }
}

void Screen::setColors(int foreground, int background) {
  check(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 31, "no such colour");
  foreground_ = foreground;
  background_ = background;
}

// Packs the colours into one byte: bits 0 to 3 of the foreground stay in place, its bit 4 becomes
// bit 7, and the low three bits of the background go to bits 4 to 6. Foreground 30 on background 1
// gives 0x0E | 0x10 | 0x80 = 0x9E. The upper background bits are accepted but have no effect.
std::uint8_t Screen::attribute() const {
  return static_cast<std::uint8_t>((foreground_ & 15) | ((background_ & 7) << 4) | (foreground_ & 16 ? 0x80 : 0));
}

void Screen::clear() {
  pages_[written_].fill(Cell{' ', attribute()});
  cursors_[written_] = Position{};
  touchWritten();
}

void Screen::locate(int row, int column) {
  checkPosition(row, column);
  Position& cursor = cursors_[written_];
  // A pending wrap counts as a difference: after a character in the last column the cursor still
  // stands there, and locating it to that same cell has to cancel the wrap.
  if (cursor.row == row && cursor.column == column && !cursor.wrapPending) return;
  cursor = Position{row, column, false};
  touchWritten();
}

void Screen::setCursorVisible(bool visible) {
  if (visible == cursorVisible_) return;
  cursorVisible_ = visible;
  touch();
}

void Screen::setCursorShape(int startLine, int stopLine) {
  check(startLine >= 0 && startLine <= 31 && stopLine >= 0 && stopLine <= 31, "no such cursor shape");
  if (startLine == cursorStart_ && stopLine == cursorStop_) return;
  cursorStart_ = startLine;
  cursorStop_ = stopLine;
  touch();
}

int Screen::cursorRow() const { return cursors_[written_].row; }
int Screen::cursorColumn() const { return cursors_[written_].column; }

void Screen::write(std::string_view text) {
  // put() leaves the touch to this function, so a run of text needs just one at the end, besides
  // those of its new lines.
  for (const char c : text) put(static_cast<std::uint8_t>(c));
  touchWritten();
}

void Screen::writeLine(std::string_view text) {
  write(text);
  newLine();
}

void Screen::writeLines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) writeLine(line);
}

void Screen::newLine() {
  Position& cursor = cursors_[written_];
  cursor.column = 1;
  // Clearing the pending wrap keeps a full row from counting twice: a text of exactly Columns
  // characters given to writeLine() moves down one row, not two.
  cursor.wrapPending = false;
  // On the last row the text moves up and the cursor stays on that row.
  if (cursor.row == Rows) {
    scrollUp();
  } else {
    ++cursor.row;
  }
  touchWritten();
}

void Screen::eraseBack() {
  Position& cursor = cursors_[written_];
  // With a wrap pending the cursor is still on the cell last written, so that cell is blanked
  // without stepping back.
  if (cursor.wrapPending) {
    cursor.wrapPending = false;
  } else if (cursor.column > 1) {
    --cursor.column;
  } else if (cursor.row > 1) {
    --cursor.row;
    // Goes back over the row's end, with no wrap pending, so the next character lands in this
    // cell. At row 1, column 1 there is nothing to erase.
    cursor.column = Columns;
  } else {
    return;
  }
  at(written_, cursor.row, cursor.column) = Cell{' ', attribute()};
  touchWritten();
}

Cell Screen::cell(int page, int row, int column) const {
  checkPage(page);
  checkPosition(row, column);
  return pages_[page][index(row, column)];
}

std::uint8_t Screen::charAt(int row, int column) const { return cell(written_, row, column).ch; }

Cell Screen::shownCell(int row, int column) const { return cell(shown_, row, column); }

std::string Screen::shownRow(int row) const {
  checkPosition(row, 1);
  std::string text(Columns, ' ');
  const auto first = pages_[shown_].begin() + index(row, 1);
  // The cells' codes are copied as they are, one byte per column, with no conversion to UTF-8.
  std::transform(first, first + Columns, text.begin(), [](Cell c) { return static_cast<char>(c.ch); });
  return text;
}

int Screen::shownCursorRow() const { return cursors_[shown_].row; }
int Screen::shownCursorColumn() const { return cursors_[shown_].column; }

void Screen::put(std::uint8_t ch) {
  // Each of the two starts a new line, so a CR LF pair moves down twice.
  if (ch == CarriageReturn || ch == LineFeed) {
    newLine();
    return;
  }
  if (ch == Bell) return;  // a bell sounds; it never leaves a glyph
  Position& cursor = cursors_[written_];
  if (cursor.wrapPending) newLine();
  at(written_, cursor.row, cursor.column) = Cell{ch, attribute()};
  if (cursor.column == Columns) {
    // The wrap waits for the next character, so the bottom right cell can be filled without
    // scrolling the page.
    cursor.wrapPending = true;
  } else {
    ++cursor.column;
  }
}

void Screen::scrollUp() {
  Page& page = pages_[written_];
  // Source and target overlap; copying from the front is right because the target begins first.
  std::copy(page.begin() + Columns, page.end(), page.begin());
  // The freed row takes the current colours, not those of the row that moved up.
  std::fill(page.end() - Columns, page.end(), Cell{' ', attribute()});
}

void Screen::touchWritten() {
  if (written_ == shown_) touch();
}

void writeAt(Screen& screen, int row, int column, std::string_view text) {
  screen.locate(row, column);
  screen.write(text);
}

void writeWithinRow(Screen& screen, int row, int column, std::string_view text) {
  // Cuts the text to the room left, so at column Columns - 4 five characters remain, and the wrap
  // left pending spares the row below. A column outside the screen is refused by locate() before
  // anything is written.
  writeAt(screen, row, column, text.substr(0, static_cast<std::size_t>(Screen::Columns - column + 1)));
}

// The width is not cut to the row: blanks past its end run on into the next. It must not be
// negative, as it becomes an unsigned length.
void blankAt(Screen& screen, int row, int column, int width) {
  writeAt(screen, row, column, std::string(static_cast<std::size_t>(width), ' '));
}

}  // namespace kornix::terminal
