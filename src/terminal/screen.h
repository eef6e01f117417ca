#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kornix::terminal {

// One character cell: a code page 437 byte and a PC text attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(Cell, Cell) = default;
};

// The PC text screen in memory: four display pages of 25 rows by 80 columns, the page written to and the page
// shown, a cursor per page, the cursor's visibility and shape, and the current colours. Rows and columns count
// from 1. Writing follows the BASIC rules: text goes at the cursor and moves it on; past column 80 the next
// character goes to column 1 of the next row; a line end moves to column 1 of the next row; moving below row 25
// scrolls the written page up one row. Text that ends on row 25 without a line end does not scroll.
class Screen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;
  static constexpr int Pages = 4;

  Screen();

  // Pages 0 to 3; any other number fails with error 5 (illegal function call).
  void setPages(int written, int shown);
  int writtenPage() const { return written_; }
  int shownPage() const { return shown_; }

  // Foreground 0 to 31 (16 to 31 blink with the colour less 16); background 0 to 31, of which the low 3 bits
  // are shown. Other values fail with error 5.
  void setColors(int foreground, int background);
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t attribute() const;

  // Clears the written page in the current background colour and puts its cursor at row 1, column 1.
  void clear();
  // Moves the cursor of the written page; positions outside the screen fail with error 5.
  void locate(int row, int column);
  void setCursorVisible(bool visible);
  void setCursorShape(int startLine, int stopLine);  // scan lines 0 to 31, others fail with error 5
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStartLine() const { return cursorStart_; }
  int cursorStopLine() const { return cursorStop_; }
  int cursorRow() const;     // of the written page
  int cursorColumn() const;  // of the written page; 1 to 80 (80 also after a character written there)

  // Writes code page 437 text at the cursor of the written page, in the current colours. Carriage return (13)
  // and line feed (10) are line ends; the bell (7) leaves no glyph; every other byte is drawn as its glyph.
  void write(std::string_view text);
  // Writes the text, then a line end.
  void writeLine(std::string_view text = {});
  // Writes each text on a line of its own, one below the other.
  void writeLines(std::initializer_list<std::string_view> lines);
  void newLine();
  // Takes back the character before the cursor, as Backspace does in a typed line: the cursor moves back one
  // cell (from column 1 to column 80 of the row above) and that cell becomes a blank.
  void eraseBack();

  // Read-back; a page or position outside the screen fails with error 5.
  Cell cell(int page, int row, int column) const;
  std::uint8_t charAt(int row, int column) const;  // on the written page
  Cell shownCell(int row, int column) const;       // on the page shown
  std::string shownRow(int row) const;             // 80 code page 437 bytes of the page shown
  int shownCursorRow() const;
  int shownCursorColumn() const;

  // Rises with every change of what is shown (cells, page, cursor), so a backend can skip an unchanged screen.
  std::uint64_t generation() const { return generation_; }

 private:
  struct Position {
    int row = 1;
    int column = 1;
    bool wrapPending = false;  // the last character went to column 80
  };
  using Page = std::array<Cell, Rows * Columns>;

  static int index(int row, int column) { return (row - 1) * Columns + (column - 1); }
  Cell& at(int page, int row, int column) { return pages_[page][index(row, column)]; }
  void put(std::uint8_t ch);
  void scrollUp();
  void touch() { ++generation_; }
  void touchWritten();  // a change on the written page, which matters when it is shown

  std::array<Page, Pages> pages_{};
  std::array<Position, Pages> cursors_{};
  int written_ = 0;
  int shown_ = 0;
  int foreground_ = 7;
  int background_ = 0;
  bool cursorVisible_ = false;
  int cursorStart_ = 6;
  int cursorStop_ = 7;
  std::uint64_t generation_ = 0;
};

// Writes `text` from the row and column in the current colours.
void writeAt(Screen& screen, int row, int column, std::string_view text);
// The same for a message that holds a name the user gave: what would pass column 80 is left out, never carried
// onto the next row.
void writeWithinRow(Screen& screen, int row, int column, std::string_view text);
// Blanks `width` characters from the row and column.
void blankAt(Screen& screen, int row, int column, int width);

}  // namespace kornix::terminal
