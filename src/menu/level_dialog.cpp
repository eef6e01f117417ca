/*
 * Shows the stored level and replaces it when one of three function keys is pushed. The first key
 * decides: one that names no level returns before the control file is opened, and one that does
 * leads through a single catalogue change to `StartOver`.
 */
#include "menu/level_dialog.h"

#include <optional>
#include <string>

#include "catalog/level.h"
#include "store/catalog_change.h"
#include "terminal/key.h"

namespace kornix::menu {

using state::Continuation;

namespace {

constexpr std::uint8_t LeftMarker = 17;
constexpr std::uint8_t RightMarker = 16;

// Levels go in pairs: 0 and 1 read as COLLECTOR, 2 and 3 as ADVANCED, 4 and 5 as PROFESSIONAL.
// From 6 up the text asks for a new choice; a negative level reads as COLLECTOR.
std::string currentLevelText(int level) {
  if (level < 2) return " COLLECTOR";
  if (level < 4) return " ADVANCED";
  if (level < 6) return " PROFESSIONAL";
  return " THERE IS AN ERROR - SELECT A VERSION.";
}

std::optional<int> chosenLevel(terminal::KeyStroke key) {
  if (key.isFunctionKey(1)) return catalog::CollectorLevel;
  if (key.isFunctionKey(3)) return catalog::AdvancedLevel;
  if (key.isFunctionKey(5)) return catalog::ProfessionalLevel;
  return std::nullopt;
}

void drawDialog(terminal::Screen& screen, int level) {
  screen.clear();
  screen.locate(1, 1);
  screen.write(std::string(1, static_cast<char>(LeftMarker)) + " SELECT VERSION " +
               std::string(1, static_cast<char>(RightMarker)));
  screen.locate(5, 1);
  screen.writeLine("Current version is:" + currentLevelText(level));
  screen.writeLines({"", "F1 - Collector", "", "F3 - Advanced", "", "F5 - Professional"});
  screen.locate(15, 1);
  screen.write("Select One: ");
}

}  // namespace

Continuation runLevelDialog(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  drawDialog(screen, state.catalog.level);
  std::optional<terminal::KeyStroke> key;
  do {
    // Column 13 is just behind the 12 characters of "Select One: "; the cursor is put back there
    // before each poll.
    screen.locate(15, 13);
    key = state.console.pollKeyIdle();
  } while (!key);

  const std::optional<int> level = chosenLevel(*key);
  if (!level) return Continuation::ReloadToMenu;
  // Opened afresh for the catalogue the menu names: the pass that led here may have stopped before opening it.
  catalog::ControlFile& control = state.catalog.control;
  control.open(state.platform.drives.resolve(state.catalog.names.controlFile));
  // The change must begin before `setLevel` and be done after it, so that the write belongs to the
  // change.
  store::CatalogChange change(state.catalog, state.indexes, state.platform.drives);
  control.setLevel(*level);
  change.done();
  // Said only once the version is on disk: the discarded key's poll may show the screen.
  screen.write(" VERSION SELECTED");
  state.console.discardKey();
  return Continuation::StartOver;
}

}  // namespace kornix::menu
