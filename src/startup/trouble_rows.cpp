#include "startup/trouble_rows.h"

#include <algorithm>
#include <cstddef>

#include "console/cp437.h"

namespace kornix::startup {

namespace {

// What a long row keeps of its start: enough for the beginning of a path or of the advice's first words.
constexpr std::size_t KeptStart = 12;
constexpr std::string_view Ellipsis = "...";

// Writes at the start of `row` and puts the cursor back where the screen's own prompt left it.
template <typename Write>
void writeKeepingCursor(console::Screen& screen, int row, Write write) {
  const int cursorRow = screen.cursorRow();
  const int cursorColumn = screen.cursorColumn();
  screen.locate(row, 1);
  write();
  screen.locate(cursorRow, cursorColumn);
}

std::string inCodePage(std::string_view text) {
  const console::StrictCp437 converted = console::utf8ToCp437Strictly(text);
  std::string row = converted.complete ? converted.text : std::string(text);
  std::ranges::replace_if(row, [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }, '?');
  return row;
}

}  // namespace

std::string fittedRow(std::string_view text) {
  std::string row = inCodePage(text);
  const auto width = static_cast<std::size_t>(console::Screen::Columns);
  if (row.size() <= width) return row;
  const std::size_t keptEnd = width - KeptStart - Ellipsis.size();
  return row.substr(0, KeptStart) + std::string(Ellipsis) + row.substr(row.size() - keptEnd);
}

int writeTrouble(console::Screen& screen, const console::PlatformError& error, int row) {
  int last = row;
  writeKeepingCursor(screen, row, [&] {
    screen.write(fittedRow(error.trouble()));
    if (error.advice().empty()) return;
    screen.locate(++last, 1);
    screen.write(fittedRow(error.advice()));
  });
  return last;
}

void writeWayOut(console::Screen& screen, int row) {
  writeKeepingCursor(screen, row, [&] { screen.write("(Esc leaves the program.)"); });
}

}  // namespace kornix::startup
