/*
 * Puts text on the utility's screens and reads the keys that answer it. Lines and messages in
 * UTF-8 become code page 437 first, so that one byte takes one column when widths are counted.
 * Lists of lines pass through wrapText() and are shown page by page, and attempt() uses the same
 * way to show a caught error.
 */
#include "utility/menu/utility_screen.h"

#include <algorithm>

#include "platform/platform_error.h"
#include "terminal/key.h"
#include "text/cp437.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

constexpr int FirstLineRow = 3;
constexpr int LastLineRow = 22;
constexpr int EndingRow = 24;

}  // namespace

// Looks for the last blank at or before `width` and drops that one blank at the break: "one two
// three" at width 7 gives "one two" and "three". A word longer than the width is cut hard. An
// empty text gives one empty line, which keeps blank lines in a list. The width must be at least 1
// for the loop to advance.
std::vector<std::string> wrapText(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(std::min(text.size(), cut + (text[cut] == ' ' ? 1 : 0)));
  }
  lines.emplace_back(text);
  return lines;
}

void UtilityScreen::writeAt(int row, int column, std::string_view utf8) {
  screen().locate(row, column);
  screen().write(text::utf8ToCp437(utf8));
}

void UtilityScreen::showLines(const std::vector<std::string>& lines, std::string_view ending) {
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    for (std::string& part : wrapText(text::utf8ToCp437(line), terminal::Screen::Columns - 1)) {
      wrapped.push_back(std::move(part));
    }
  }
  // Rows 3 to 22 make 20 lines a page, so 45 wrapped lines take three pages and three keys.
  const std::size_t perScreen = LastLineRow - FirstLineRow + 1;
  std::size_t shown = 0;
  // The body runs at least once, so an empty list still shows the ending and waits for a key.
  do {
    // Blanks the rows down to the ending's, so that a short last page leaves nothing of the page
    // before.
    for (int row = FirstLineRow; row <= EndingRow; ++row) {
      screen().locate(row, 1);
      screen().write(std::string(terminal::Screen::Columns - 1, ' '));
    }
    const std::size_t end = std::min(wrapped.size(), shown + perScreen);
    for (std::size_t i = shown; i < end; ++i) {
      screen().locate(FirstLineRow + static_cast<int>(i - shown), 1);
      screen().write(wrapped[i]);
    }
    shown = end;
    screen().locate(EndingRow, 1);
    screen().write(shown < wrapped.size() ? std::string_view("Push any key for more... ") : ending);
    console_.waitKey();
  } while (shown < wrapped.size());
}

std::optional<std::string> UtilityScreen::prompt(int row, std::string_view text) {
  screen().locate(row, 1);
  screen().write(std::string(terminal::Screen::Columns - 1, ' '));
  screen().locate(row, 1);
  screen().write(text);
  screen().setCursorVisible(true);
  // Unlike the catalogue's dialogs, Esc leaves at once, without Enter after it.
  std::string line;
  for (;;) {
    const terminal::KeyStroke key = console_.waitKey();
    // Extended keys are skipped before the code is compared with any character.
    if (key.isExtended()) continue;
    if (key.is(terminal::keycode::Esc)) {
      line.clear();
      break;
    }
    if (key.is(terminal::keycode::Enter)) {
      screen().setCursorVisible(false);
      return line;
    }
    if (key.is(terminal::keycode::Backspace)) {
      if (!line.empty()) {
        line.pop_back();
        screen().eraseBack();
      }
    } else if (key.code >= ' ' && line.size() + 1 < static_cast<std::size_t>(terminal::Screen::Columns) - text.size()) {
      line.push_back(static_cast<char>(key.code));
      screen().write(std::string_view(&line.back(), 1));
    }
  }
  screen().setCursorVisible(false);
  return std::nullopt;
}

// Exceptions of other types are not caught here and pass on to the caller.
bool UtilityScreen::attempt(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const UtilityError& error) {
    showLines({"", error.what()});
  } catch (const platform::PlatformError& error) {
    showLines({"", platformErrorText(error)});
  }
  return false;
}

void UtilityScreen::pause(std::string_view utf8) {
  for (int row : {22, 23}) {
    screen().locate(row, 1);
    screen().write(std::string(terminal::Screen::Columns - 1, ' '));
  }
  writeAt(22, 1, utf8);
  screen().locate(23, 1);
  screen().write("Push any key to go on... ");
  console_.waitKey();
}

}  // namespace kornix::utility
