/*
 * Draws the main menu, turns keys into the `Continuation` the caller acts on, and carries out the
 * colour toggle, the launch of the utilities and the leaving. The key loop opens no dialog or
 * screen itself: apart from the toggle, which it calls directly, it only answers where to go.
 * Settings changed in the file take effect through `ReloadToMenu`, whereas F6 changes the state in
 * memory and redraws on the spot.
 */
#include "menu/main_menu.h"

#include <array>
#include <cstdint>
#include <string>

#include "catalog/level.h"
#include "menu/menu_look.h"
#include "menu/utilities_not_started.h"
#include "platform/platform_error.h"
#include "terminal/key.h"
#include "text/format.h"

namespace kornix::menu {

using state::Continuation;

namespace {

constexpr std::uint8_t SinglePageMark = 176;
// Above the legend: what the start-up warns of.
constexpr int WarningRow = 23;

// In the order of `itemTexts`: the position of an entry is its digit less one, so both lists must
// change together.
constexpr std::array<Continuation, MenuLook::ItemCount> ItemsLeadTo = {
    Continuation::NewEntries, Continuation::EditEntry,      Continuation::SearchScreen,
    Continuation::Utilities,  Continuation::FileNameDialog, Continuation::LevelDialog,
};

MenuLook::ItemTexts itemTexts(const state::ProgramState& state) {
  return {" <1> Make New Entries ",
          " <2> Edit An Existing Entry ",
          " <3> Search / Printed Reports ",
          " <4> Utilities ",
          text::formatText(" <5> File Name [ \\        \\ ] ", state.catalog.names.baseName),
          text::formatText(" <6> Level [ \\          \\ ] ", catalog::levelName(state.catalog.level))};
}

// The look copies the two colours when it is made, so one made earlier does not follow a later
// change of the settings.
MenuLook lookOf(state::ProgramState& state) {
  return MenuLook(state.screen(), state.settings.foreground, state.settings.background);
}

// Drawing the menu also resets what the screens behind it rely on.
void resetScreenState(state::ProgramState& state) {
  state.form.resetForMenu();
  state.search.resetForMenu();
  state.indexes.indexStatus = 0;
  state.settings.firstPass = false;
}

// Also run again after F6, which puts the highlight back on item 1, since `drawItems` resets the
// selection.
void drawMenu(state::ProgramState& state, MenuLook& look) {
  terminal::Screen& screen = state.screen();
  if (!state.settings.singlePageMode) screen.setPages(1, 1);
  look.begin("  F O R   F I L M   &   V I D E O   T A P E S  ");
  look.drawLegend(" F1 - TOGGLE COLOR ", state.settings.indexSwitch, " F10 - DOS ");
  look.drawItems(itemTexts(state));
  if (state.settings.singlePageMode) {
    for (int column : {2, 78}) {
      screen.locate(1, column);
      screen.write(std::string(1, static_cast<char>(SinglePageMark)));
    }
  }
  if (!state.catalog.startupWarning.empty()) {
    screen.locate(WarningRow, 1);
    // Cut to one row, so that a long warning cannot run on into the legend below.
    screen.write(state.catalog.startupWarning.substr(0, terminal::Screen::Columns));
  }
  look.drawPrompt();
  resetScreenState(state);
}

Continuation leadsTo(int item) { return ItemsLeadTo[static_cast<std::size_t>(item - 1)]; }

}  // namespace

Continuation runMainMenu(state::ProgramState& state) {
  MenuLook look = lookOf(state);
  drawMenu(state, look);
  for (;;) {
    look.placeCursor();
    const auto key = state.console.pollKeyIdle();
    if (!key) continue;
    // Extended keys end here whether or not they moved the highlight, so they never set off the
    // loading message.
    if (key->isExtended()) {
      look.moveSelection(*key);
      continue;
    }
    if (key->isFunctionKey(1)) return toggleColours(state);
    if (key->is(terminal::keycode::Enter)) {
      look.showMessage(" FUNCTION LOADING ");
      return leadsTo(look.selection());
    }
    if (key->isFunctionKey(6)) {
      state.settings.singlePageMode = !state.settings.singlePageMode;
      drawMenu(state, look);
      continue;
    }
    // Shown before the key is known to mean anything; a key that names no item and is not Esc has
    // it blanked again below.
    look.showMessage(" FUNCTION LOADING ");
    if (const int item = MenuLook::itemOfDigit(*key)) return leadsTo(item);
    if (key->is(terminal::keycode::Esc)) return Continuation::Exit;
    look.showMessage("");
  }
}

Continuation toggleColours(state::ProgramState& state) {
  auto settings = state.openSettings();
  // Only foreground 7 leads to 15 on 1; from any other value the toggle returns to 7 on 0.
  const bool toBright = state.settings.foreground == 7;
  state.console.discardKey();
  settings.setColours(toBright ? state::SettingsFile::Colours{15, 1} : state::SettingsFile::Colours{7, 0});
  return Continuation::ReloadToMenu;
}

Continuation launchUtilities(state::ProgramState& state) {
  lookOf(state).showMessage(" LOADING LIBRARY UTILITIES  ");
  std::int16_t markerBefore = 0;
  {
    // The block ends the settings object's life before the files are closed; the old marker
    // outlives it for the case that the launch fails.
    auto settings = state.openSettings();
    markerBefore = static_cast<std::int16_t>(settings.launchMarker());
    settings.setLaunchMarker(state::SettingsFile::LaunchedFromMenu);
  }
  // Indexes, files and console are all given up before the other program takes over, which is why
  // a failed launch has to go back through `ReloadToMenu`.
  state.indexes.close();
  state.closeFiles();
  state.console.finish();
  try {
    state.platform.chain("kornix-utility");
  } catch (const platform::PlatformError& failure) {
    // Not the catalogue's trouble: its name and the settings stay, the marker as it was, and the menu comes back
    // on the catalogue opened again.
    state.openSettings().setLaunchMarker(markerBefore);
    showUtilitiesNotStarted(state.console, failure);
    return Continuation::ReloadToMenu;
  }
  return Continuation::EndAtOnce;
}

Continuation leaveProgram(state::ProgramState& state) {
  try {
    terminal::Screen& screen = state.screen();
    screen.setPages(0, 0);
    screen.clear();
    screen.locate(1, 1);
    screen.write("F O R   F I L M   &   V I D E O   T A P E S   Finished");
    state.indexes.close();
  } catch (const platform::PlatformError&) {
    // Leaving the program: nothing may stop it now.
  }
  return Continuation::EndAtOnce;  // the top-level loop closes the files as the program ends
}

}  // namespace kornix::menu
