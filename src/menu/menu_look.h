#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key.h"
#include "terminal/screen.h"

namespace kornix::menu {

// The look of the program's menus, the catalogue's main menu and the utilities program's alike: a title row of
// code 178 around the title, six items (the utilities program's seven) from column 28 on every other row from
// row 5 with the selected one in inverse colours, "Select a function: " and its message area on row 19, and a
// legend on row 25 in inverse colours with the index switch in its middle.
class MenuLook {
 public:
  static constexpr int ItemCount = 6;  // the catalogue's main menu
  static constexpr int MostItems = 7;  // all that fit above row 19
  static constexpr int ItemColumn = 28;
  using ItemTexts = std::vector<std::string>;

  MenuLook(terminal::Screen& screen, int foreground, int background)
      : screen_(&screen), foreground_(foreground), background_(background) {}

  // Clears the screen in the normal colours and writes the title row: the title between blocks of code 178,
  // centred, 79 characters in all.
  void begin(std::string_view title);
  // Row 25: `left` at column 1, " INDEX [     ] " at column 33 with "ON " or "OFF" inside, `right` at column 69.
  void drawLegend(std::string_view left, int indexSwitch, std::string_view right);
  // Writes the items (at most MostItems), item 1 selected and highlighted.
  void drawItems(ItemTexts texts);
  // "Select a function: " with the message area blank after it.
  void drawPrompt();
  // The message area blanked, then the text written from its first column.
  void showMessage(std::string_view text);
  // The cursor waits visible at the message area, in the normal colours.
  void placeCursor();

  // Up and Down move the highlight, round from the last item to the first and back; answers whether the key was
  // one of them.
  bool moveSelection(const terminal::KeyStroke& key);
  int selection() const { return selection_; }
  // The item a digit key names among `items`, or 0 for any other key.
  static int itemOfDigit(const terminal::KeyStroke& key, int items = ItemCount);

 private:
  void writeItem(int item, bool highlighted);
  void normalColours() { screen_->setColors(foreground_, background_); }
  void inverseColours() { screen_->setColors(background_, foreground_); }
  int items() const { return static_cast<int>(texts_.size()); }

  terminal::Screen* screen_;
  int foreground_;
  int background_;
  ItemTexts texts_;
  int selection_ = 1;
};

}  // namespace kornix::menu
