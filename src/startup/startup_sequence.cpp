#include "startup/startup_sequence.h"

#include "catalog/catalog_lock.h"
#include "catalog/entry_number.h"
#include "catalog/level.h"
#include "index/index_set.h"
#include "menu/index_set_messages.h"
#include "platform/directory_trust.h"
#include "startup/catalog_in_use.h"
#include "startup/leftover_change.h"

namespace kornix::startup {

using state::Continuation;

namespace {

constexpr int DisplayPages[] = {1, 2, 3};

void prepareDisplayPages(terminal::Screen& screen) {
  for (int page : DisplayPages) {
    screen.setPages(page, 1);
    screen.clear();
  }
  screen.setPages(1, 1);
}

void takeColours(state::Settings& settings, state::SettingsFile::Colours stored) {
  const state::SettingsFile::Colours colours = state::coloursInUse(stored);
  settings.foreground = colours.foreground;
  settings.background = colours.background;
  settings.markerColour = colours.foreground == 15 ? 14 : colours.foreground;
}

void readSettings(state::ProgramState& state, state::SettingsFile& file) {
  const int storedSwitch = file.indexSwitch();
  state.settings.indexSwitch = storedSwitch == 1 ? 1 : 0;
  state.settings.startupIndexSwitch = state.settings.indexSwitch;
  state.settings.dataFileName = state::dataFileNameInUse(file.dataFileName());
  takeColours(state.settings, file.colours());
  state.normalColours();
}

// Holds the catalogue the settings name; false when another program holds it. A name with a number opens no
// catalogue (the pass ends in the file name dialog), so there is none to hold.
bool holdTheCatalog(state::ProgramState& state) {
  if (index::indexNamesFor(state.settings.dataFileName).numberInName) return true;
  return state.platform.catalogLock->hold(state.catalog.names, state.platform.drives) !=
         catalog::CatalogLock::Outcome::InUse;
}

// Reads the settings and derives the catalogue's names; once the catalogue is held, clears the launch marker.
// A catalogue that another program holds is left alone, and so are the settings that program shares with this
// one (its launch marker among them): false, nothing written.
bool readSettingsHoldingTheCatalog(state::ProgramState& state) {
  state.catalog.startupWarning.clear();
  state::SettingsFile settings = state.openSettings();
  readSettings(state, settings);
  state.catalog.names = catalog::deriveCatalogNames(state.settings.dataFileName);
  if (state.catalog.names.replacedByDefault) state.settings.dataFileName = state.catalog.names.dataFile;
  if (!holdTheCatalog(state)) return false;
  // A file that is no settings file is only read, and the menu says what it is.
  if (settings.isOfItsKind()) {
    settings.setLaunchMarker(0);
  } else {
    state.catalog.startupWarning = std::string(state::SettingsFile::FileName) + ": " + settings.kindRefusal();
  }
  return true;
}

// The count read from the control file goes no farther than the data file's records.
void countEntriesOfTheDataFile(state::Catalog& catalog) {
  catalog.entryCount = catalog::countWithinDataFile(catalog.entryCount, catalog.dataFiles.recordCount());
  catalog.entryNumber = catalog.entryCount + 1;
}

void readControlFile(state::ProgramState& state) {
  state::Catalog& catalog = state.catalog;
  catalog.control.open(state.platform.drives.resolve(catalog.names.controlFile));
  catalog.entryCount = catalog.control.entryCount();
  catalog.entryNumber = catalog.entryCount + 1;
  catalog.level = catalog.control.level();
  catalog.lastEntry = catalog.control.lastEntry();
  catalog.labels = catalog.control.labels();
}

}  // namespace

Continuation programStart(state::ProgramState& state) {
  state.settings.firstPass = true;
  return startOver(state);
}

Continuation startOver(state::ProgramState& state) {
  state.settings.singlePageMode = false;
  state.console.discardKey();
  return resumeAtPageTest(state);
}

Continuation resumeAtPageTest(state::ProgramState& state) {
  if (!state.settings.singlePageMode) prepareDisplayPages(state.screen());
  return resumeAfterPages(state);
}

Continuation resumeAfterPages(state::ProgramState& state) {
  if (!state.settings.firstPass) state.screen().write(" - LOADING NEW SETTINGS - ");
  state.console.setFunctionKeyCodes(true);
  return reloadToMenu(state);
}

Continuation reloadToMenu(state::ProgramState& state) {
  state.console.discardKey();
  // The files of the catalogue opened by the last pass are done with, whether or not this pass gets as far as
  // opening the next catalogue's: nothing may go on writing into them under another catalogue's name.
  state.closeFiles();
  if (!readSettingsHoldingTheCatalog(state)) return showCatalogInUse(state);
  if (!index::indexNamesFor(state.settings.dataFileName).numberInName) {
    if (const std::optional<Continuation> refused = putBackLeftoverChange(state)) return *refused;
  }

  const index::IndexSet::Reopened reopened =
      state.indexes.reopen(state.settings.dataFileName, state.settings.indexSwitch);
  state.settings.indexSwitch = reopened.indexSwitch;
  menu::showIndexSetOutcome(state.console, reopened, state.settings.dataFileName);
  if (reopened.outcome == index::IndexSet::Outcome::NumberInName) return Continuation::FileNameDialog;

  readControlFile(state);
  state.catalog.dataFiles.open(state.catalog.names, state.catalog.level, state.platform.drives);
  countEntriesOfTheDataFile(state.catalog);
  // Files and links of someone else's may be put beside the catalogue's where others may write its directory.
  if (state.catalog.startupWarning.empty()) {
    state.catalog.startupWarning =
        platform::catalogueDirectoryWarning(state.platform.drives.resolve(state.catalog.names.dataFile));
  }
  return Continuation::MainMenu;
}

}  // namespace kornix::startup
