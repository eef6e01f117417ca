#include "menu/main_menu.h"

#include <array>
#include <string>

#include "catalog/level.h"
#include "console/format.h"
#include "console/key.h"
#include "console/platform_error.h"

namespace kornix::menu {

using state::Continuation;

namespace {

constexpr int ItemColumn = 28;
constexpr int MessageRow = 19;
constexpr int MessageColumn = 48;
constexpr int MessageWidth = 30;
constexpr int ItemCount = 6;
constexpr std::uint8_t TitleBlock = 178;
constexpr std::uint8_t SinglePageMark = 176;

struct Item {
  int row;
  Continuation leadsTo;
};
constexpr std::array<Item, ItemCount> Items = {{
    {5, Continuation::NewEntries},
    {7, Continuation::EditEntry},
    {9, Continuation::SearchScreen},
    {11, Continuation::Utilities},
    {13, Continuation::FileNameDialog},
    {15, Continuation::LevelDialog},
}};

std::string itemText(const state::ProgramState& state, int item) {
  switch (item) {
    case 1: return " <1> Make New Entries ";
    case 2: return " <2> Edit An Existing Entry ";
    case 3: return " <3> Search / Printed Reports ";
    case 4: return " <4> Utilities ";
    case 5: return console::formatText(" <5> File Name [ \\        \\ ] ", state.catalog.names.baseName);
    default: return console::formatText(" <6> Level [ \\          \\ ] ", catalog::levelName(state.catalog.level));
  }
}

void writeItem(state::ProgramState& state, int item, bool highlighted) {
  if (highlighted) {
    state.inverseColours();
  } else {
    state.normalColours();
  }
  state.screen().locate(Items[static_cast<std::size_t>(item - 1)].row, ItemColumn);
  state.screen().write(itemText(state, item));
  state.normalColours();
}

void writeMessage(console::Screen& screen, const std::string& text) {
  screen.locate(MessageRow, MessageColumn);
  screen.write(text);
}

void clearMessage(console::Screen& screen) { writeMessage(screen, std::string(MessageWidth, ' ')); }

// Drawing the menu also resets what the screens behind it rely on.
void resetScreenState(state::ProgramState& state) {
  state.form.resetForMenu();
  state.search.resetForMenu();
  state.indexes.indexStatus = 0;
  state.settings.firstPass = false;
}

void drawMenu(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  if (!state.settings.singlePageMode) screen.setPages(1, 1);
  state.normalColours();
  screen.clear();
  const std::string blocks(16, static_cast<char>(TitleBlock));
  screen.locate(1, 1);
  screen.write(blocks + "  F O R   F I L M   &   V I D E O   T A P E S  " + blocks);

  state.inverseColours();
  screen.locate(25, 1);
  screen.write(" F1 - TOGGLE COLOR ");
  screen.locate(25, 33);
  screen.write(" INDEX [     ] ");
  screen.locate(25, 42);
  screen.write(state.settings.indexSwitch == 1 ? "ON " : "OFF");
  screen.locate(25, 69);
  screen.write(" F10 - DOS ");

  writeItem(state, 1, true);
  for (int item = 2; item <= 4; ++item) writeItem(state, item, false);
  if (state.settings.singlePageMode) {
    for (int column : {2, 78}) {
      screen.locate(1, column);
      screen.write(std::string(1, static_cast<char>(SinglePageMark)));
    }
  }
  writeItem(state, 5, false);
  writeItem(state, 6, false);

  screen.locate(MessageRow, 30);
  screen.write("Select a function: ");
  clearMessage(screen);
  resetScreenState(state);
}

int itemOfDigit(std::uint8_t code) { return code >= '1' && code <= '6' ? code - '0' : 0; }

}  // namespace

Continuation runMainMenu(state::ProgramState& state) {
  drawMenu(state);
  console::Screen& screen = state.screen();
  int selection = 1;
  for (;;) {
    screen.locate(MessageRow, MessageColumn);
    screen.setCursorVisible(true);
    screen.setCursorShape(4, 7);
    state.normalColours();

    const auto key = state.console.pollKeyIdle();
    if (!key) continue;
    if (key->isExtended()) {
      const bool down = key->isExtended(console::scan::Down);
      if (down || key->isExtended(console::scan::Up)) {
        writeItem(state, selection, false);
        selection = down ? selection % ItemCount + 1 : (selection + ItemCount - 2) % ItemCount + 1;
        writeItem(state, selection, true);
      }
      continue;
    }
    if (key->is(console::keycode::F1)) return toggleColours(state);
    if (key->is(console::keycode::Enter)) {
      writeMessage(screen, " FUNCTION LOADING ");
      return Items[static_cast<std::size_t>(selection - 1)].leadsTo;
    }
    if (key->is(console::keycode::F6)) {
      state.settings.singlePageMode = !state.settings.singlePageMode;
      drawMenu(state);
      selection = 1;
      continue;
    }
    writeMessage(screen, " FUNCTION LOADING ");
    if (const int item = itemOfDigit(key->code)) return Items[static_cast<std::size_t>(item - 1)].leadsTo;
    if (key->is(console::keycode::Esc)) return Continuation::Exit;
    clearMessage(screen);
  }
}

Continuation toggleColours(state::ProgramState& state) {
  auto settings = state.openSettings();
  const bool toBright = state.settings.foreground == 7;
  state.console.discardKey();
  settings.setColours(toBright ? state::SettingsFile::Colours{15, 1} : state::SettingsFile::Colours{7, 0});
  return Continuation::ReloadToMenu;
}

Continuation launchUtilities(state::ProgramState& state) {
  writeMessage(state.screen(), " LOADING LIBRARY UTILITIES  ");
  {
    auto settings = state.openSettings();
    settings.setLaunchMarker(state::SettingsFile::LaunchedFromMenu);
  }
  state.indexes.close();
  state.closeFiles();
  state.console.finish();
  state.platform.chain("kornix-utility");
  return Continuation::EndAtOnce;
}

Continuation leaveProgram(state::ProgramState& state) {
  try {
    console::Screen& screen = state.screen();
    screen.setPages(0, 0);
    screen.clear();
    screen.locate(1, 1);
    screen.write("F O R   F I L M   &   V I D E O   T A P E S   Finished");
    state.indexes.close();
  } catch (const console::PlatformError&) {
    // Leaving the program: nothing may stop it now.
  }
  return Continuation::EndAtOnce;  // the top-level loop closes the files as the program ends
}

}  // namespace kornix::menu
