/*
 * Runs the utility's menu as a loop that draws, waits for a choice and runs the item, until a
 * choice of 0 ends it. Before the loop a leftover change is put back, the catalogue is held and
 * the launch marker is taken, in that order; the note from the first step becomes the menu's first
 * message. A utility or platform error inside an item is shown on the screen and the loop goes on,
 * while one outside an item ends in exit status 1. The marker's answer outlives the loop and
 * decides whether the catalogue program is started afterwards.
 */
#include "utility/menu/utility_menu.h"

#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "catalog/level.h"
#include "menu/menu_look.h"
#include "platform/platform_error.h"
#include "state/settings_file.h"
#include "terminal/key.h"
#include "text/format.h"
#include "utility/catalog_in_use.h"
#include "utility/leftover_change.h"
#include "utility/menu/menu_items.h"
#include "utility/menu/utility_screen.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

// An item's number is its place here plus 1 and has to agree with the cases in runItem(); the size
// also goes to itemOfDigit() as the count of items.
const menu::MenuLook::ItemTexts ItemTexts = {
    " <1> Rebuild The Indexes ",      " <2> Switch The Index On / Off ", " <3> Rename The Field Labels ",
    " <4> Check The Catalog ",         " <5> Export To A CSV File ",      " <6> Import From A CSV File ",
    " <7> Bring Back An Emptied Entry ",
};

// Reads the launch marker and clears it; answers whether the catalogue's menu started the utility.
bool takeLaunchMarker(const platform::DriveMap& drives) {
  const std::string path = drives.resolve(state::SettingsFile::FileName);
  if (!std::filesystem::exists(path)) return false;
  auto settings = state::SettingsFile::open(path);
  // Taken before the marker is cleared, which would lose the answer.
  const bool fromMenu = settings.launchMarker() == state::SettingsFile::LaunchedFromMenu;
  // A file that is no settings file is only read.
  if (settings.launchMarker() != 0 && settings.isOfItsKind()) settings.setLaunchMarker(0);
  return fromMenu;
}

class UtilityMenu {
 public:
  // The colours 7 and 0 serve until draw() puts those of the settings in their place. The drives
  // and the lock are held by reference and must outlive the menu.
  UtilityMenu(terminal::Console& console, const platform::DriveMap& drives, catalog::CatalogLock& lock, bool fromMenu,
              std::string message)
      : drives_(drives),
        lock_(lock),
        fromMenu_(fromMenu),
        screen_(console, 7, 0),
        look_(screen_.look()),
        message_(std::move(message)) {}

  // Runs until the user leaves (or the keys run out).
  void run() {
    for (;;) {
      draw();
      const int item = chooseItem();
      if (item == 0) return;
      runItem(item);
    }
  }

 private:
  terminal::Screen& screen() { return screen_.screen(); }

  void draw() {
    // Read again for each drawing, so that what an item changed in the settings shows when the
    // menu returns.
    const UtilitySettings settings = readSettings(drives_);
    screen_.setColours(settings.foreground, settings.background);
    look_ = screen_.look();
    look_.begin("  L I B R A R Y   U T I L I T I E S  ");
    std::string catalogue = settings.dataFileName;
    // If the names cannot be worked out, the title line keeps the name given in the settings and
    // the menu is still drawn.
    try {
      catalogue = catalogInUse(settings).names.dataFile;
    } catch (const UtilityError&) {
    }
    screen_.writeAt(3, menu::MenuLook::ItemColumn, " Catalog: " + catalogue);
    look_.drawLegend(" ENTER - RUN ", settings.indexSwitch, fromMenu_ ? " F10 - MENU " : " F10 - DOS  ");
    look_.drawItems(ItemTexts);
    look_.drawPrompt();
    look_.showMessage(message_);
    // A message is shown once; the next drawing has one only if an item has set it meanwhile.
    message_.clear();
  }

  // Answers the item chosen, or 0 to leave.
  int chooseItem() {
    for (;;) {
      look_.placeCursor();
      const terminal::KeyStroke key = screen_.console().waitKey();
      screen().setCursorVisible(false);
      if (look_.moveSelection(key)) continue;
      if (key.is(terminal::keycode::Esc)) return 0;
      if (key.is(terminal::keycode::Enter)) return look_.selection();
      // A digit chooses its item at once, without Enter. An answer of 0 means the key was no such
      // digit, and the loop waits for the next key.
      if (const int item = menu::MenuLook::itemOfDigit(key, static_cast<int>(ItemTexts.size()))) return item;
    }
  }

  void runItem(int item) {
    look_.showMessage(" FUNCTION LOADING ");
    // The answer is not needed: after success or failure run() draws the menu again.
    screen_.attempt([&] {
      switch (item) {
        case 1: rebuildIndexesScreen(screen_, drives_); break;
        case 2: message_ = switchIndexesOver(screen_, drives_); break;
        case 3: renameLabelsScreen(screen_, drives_); break;
        case 4: checkCatalogScreen(screen_, drives_); break;
        case 5: exportScreen(screen_, drives_); break;
        case 6: importScreen(screen_, drives_, lock_); break;
        // Item 7 comes here; 0 never does, as run() returns on it.
        default: undeleteScreen(screen_, drives_); break;
      }
    });
  }

  const platform::DriveMap& drives_;
  catalog::CatalogLock& lock_;
  bool fromMenu_;
  // Must stay declared before look_, which the constructor makes from it.
  UtilityScreen screen_;
  menu::MenuLook look_;  // the menu as last drawn
  std::string message_;  // shown in the message area when the menu is drawn next
};

}  // namespace

int runUtilityMenu(terminal::Console& console, state::Platform platform) {
  console.setFunctionKeyCodes(true);
  bool fromMenu = false;
  try {
    const LeftoverChange leftover = putBackLeftoverChange(*platform.catalogLock, platform.drives);
    holdCatalog(*platform.catalogLock, platform.drives, WhenMissing::Refuse);
    // Comes after the two steps above, so if either throws, the marker stays set in the file and
    // fromMenu stays false.
    fromMenu = takeLaunchMarker(platform.drives);
    UtilityMenu(console, platform.drives, *platform.catalogLock, fromMenu, leftover.menuNote).run();
  } catch (const terminal::InputExhausted&) {
    // The keys of a script have run out: the user leaves.
  } catch (const platform::PlatformError& error) {
    console.finish();
    std::cerr << "kornix-utility: " << state::SettingsFile::FileName << ": " << platformErrorText(error) << '\n';
    return 1;
  } catch (const UtilityError& error) {
    console.finish();
    std::cerr << "kornix-utility: " << error.what() << '\n';
    return 1;
  }
  // Also reached when a script's keys run out; fromMenu then still holds the marker's answer, so
  // the catalogue program is started in that case too.
  if (!fromMenu) return 0;
  console.finish();
  try {
    platform.chain("kornix");
  } catch (const platform::PlatformError&) {
    std::cerr << "kornix-utility: the catalogue program kornix could not be started\n";
    return 1;
  }
  return 0;
}

}  // namespace kornix::utility
