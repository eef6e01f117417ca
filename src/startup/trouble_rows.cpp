#include "startup/trouble_rows.h"

namespace kornix::startup {

namespace {

// Writes at the start of `row` and puts the cursor back where the screen's own prompt left it.
template <typename Write>
void writeKeepingCursor(terminal::Screen& screen, int row, Write write) {
  const int cursorRow = screen.cursorRow();
  const int cursorColumn = screen.cursorColumn();
  screen.locate(row, 1);
  write();
  screen.locate(cursorRow, cursorColumn);
}

}  // namespace

int writeTrouble(terminal::Screen& screen, const platform::PlatformError& error, int row) {
  int last = row;
  writeKeepingCursor(screen, row, [&] {
    screen.write(fittedRow(error.trouble()));
    if (error.advice().empty()) return;
    screen.locate(++last, 1);
    screen.write(fittedRow(error.advice()));
  });
  return last;
}

void writeWayOut(terminal::Screen& screen, int row) {
  writeKeepingCursor(screen, row, [&] { screen.write("(Esc leaves the program.)"); });
}

}  // namespace kornix::startup
