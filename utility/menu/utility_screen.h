#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/menu_look.h"
#include "terminal/console.h"

namespace kornix::utility {

// The screens of the utility's menu, in the look of the catalogue's main menu: a title row of code 178 around
// the title, the settings' colours, texts in the catalogue's words.
class UtilityScreen {
 public:
  UtilityScreen(terminal::Console& console, int foreground, int background)
      : console_(console), foreground_(foreground), background_(background) {}

  terminal::Console& console() { return console_; }
  terminal::Screen& screen() { return console_.screen(); }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  void setColours(int foreground, int background) {
    foreground_ = foreground;
    background_ = background;
  }
  // The menus' look in these colours.
  menu::MenuLook look() { return {screen(), foreground_, background_}; }
  void normalColours() { screen().setColors(foreground_, background_); }
  void inverseColours() { screen().setColors(background_, foreground_); }

  // Clears the screen and writes the title row of the menus' look (the title spaced out by the caller).
  void begin(std::string_view title) { look().begin(title); }

  // Writes UTF-8 text at a row and column (in code page 437, as far as it can hold it).
  void writeAt(int row, int column, std::string_view utf8);

  // Shows the lines (UTF-8) from row 3 down, wrapped at the screen's width, a screenful at a time, each ended by
  // a key; the last ends in `ending` and its key.
  void showLines(const std::vector<std::string>& lines, std::string_view ending = "Push any key for menu... ");

  // Writes the prompt at a row, column 1, and reads a line typed right after it (code page 437), ended by Enter;
  // Esc (also what F10 gives) answers nothing. The line stops at the end of the row.
  std::optional<std::string> prompt(int row, std::string_view text);

  // Runs a piece of work; a failure (the utility's or the platform's) becomes lines on the screen, ended by a
  // key. Answers whether the work went well.
  bool attempt(const std::function<void()>& work);

  // Writes a message (UTF-8) on row 23 and waits for a key.
  void pause(std::string_view utf8);

 private:
  terminal::Console& console_;
  int foreground_;
  int background_;
};

// The lines of a text broken at blanks so that none is longer than `width`.
std::vector<std::string> wrapText(std::string_view text, std::size_t width);

}  // namespace kornix::utility
