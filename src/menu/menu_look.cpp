/*
 * Draws the parts of a menu at fixed places and keeps which item is selected. A caller begins with
 * the title, since that clears the screen, then adds legend, items and prompt; after that only the
 * message area and the highlight change. Methods that switch to inverse colours go back to the
 * normal ones before they return.
 */
#include "menu/menu_look.h"

#include <algorithm>

namespace kornix::menu {

namespace {

constexpr std::size_t TitleWidth = 79;
constexpr std::uint8_t TitleBlock = 178;
constexpr int FirstItemRow = 5;
constexpr int PromptColumn = 30;
constexpr int MessageRow = 19;
constexpr int MessageColumn = 48;
constexpr int MessageWidth = 30;
constexpr int LegendRow = 25;

// Item 1 stands on row 5, item 6 on row 15 and item 7 on row 17, the last free one above the
// message row.
int itemRow(int item) { return FirstItemRow + 2 * (item - 1); }

}  // namespace

void MenuLook::begin(std::string_view title) {
  normalColours();
  screen_->clear();
  // Limiting the size keeps the unsigned subtraction from wrapping. A title of 40 characters gets
  // 19 blocks before it, and the filling up to 79 puts the odd one, the 20th, behind it.
  const std::size_t blocks = (TitleWidth - std::min(title.size(), TitleWidth)) / 2;
  std::string row(blocks, static_cast<char>(TitleBlock));
  row += title.substr(0, TitleWidth);
  row.append(TitleWidth - row.size(), static_cast<char>(TitleBlock));
  screen_->locate(1, 1);
  screen_->write(row);
}

void MenuLook::drawLegend(std::string_view left, int indexSwitch, std::string_view right) {
  inverseColours();
  screen_->locate(LegendRow, 1);
  screen_->write(left);
  screen_->locate(LegendRow, 33);
  screen_->write(" INDEX [     ] ");
  screen_->locate(LegendRow, 42);
  screen_->write(indexSwitch == 1 ? "ON " : "OFF");
  screen_->locate(LegendRow, 69);
  screen_->write(right);
  normalColours();
}

void MenuLook::drawItems(ItemTexts texts) {
  texts_ = std::move(texts);
  texts_.resize(std::min<std::size_t>(texts_.size(), MostItems));
  selection_ = 1;
  for (int item = 1; item <= items(); ++item) writeItem(item, item == selection_);
}

void MenuLook::drawPrompt() {
  normalColours();
  screen_->locate(MessageRow, PromptColumn);
  screen_->write("Select a function: ");
  showMessage("");
}

void MenuLook::showMessage(std::string_view text) {
  screen_->locate(MessageRow, MessageColumn);
  // Only 30 columns are blanked and the text is not cut, so a longer message would leave its tail
  // behind.
  screen_->write(std::string(MessageWidth, ' '));
  screen_->locate(MessageRow, MessageColumn);
  screen_->write(text);
}

void MenuLook::placeCursor() {
  screen_->locate(MessageRow, MessageColumn);
  screen_->setCursorVisible(true);
  screen_->setCursorShape(4, 7);
  normalColours();
}

bool MenuLook::moveSelection(const terminal::KeyStroke& key) {
  const bool down = key.isExtended(terminal::scan::Down);
  if (!down && !key.isExtended(terminal::scan::Up)) return false;
  writeItem(selection_, false);
  // With six items, Down from 6 gives 6 % 6 + 1 = 1 and Up from 1 gives 5 % 6 + 1 = 6. Items must
  // have been drawn, or this divides by zero.
  selection_ = down ? selection_ % items() + 1 : (selection_ + items() - 2) % items() + 1;
  writeItem(selection_, true);
  return true;
}

int MenuLook::itemOfDigit(const terminal::KeyStroke& key, int items) {
  return !key.isExtended() && key.code >= '1' && key.code <= '0' + items ? key.code - '0' : 0;
}

void MenuLook::writeItem(int item, bool highlighted) {
  if (highlighted) {
    inverseColours();
  } else {
    normalColours();
  }
  screen_->locate(itemRow(item), ItemColumn);
  screen_->write(texts_[static_cast<std::size_t>(item - 1)]);
  normalColours();
}

}  // namespace kornix::menu
