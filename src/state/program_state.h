#pragma once

// The program's state and its owners: settings, the open catalogue, the form, the search, the report.
// May use: text, platform, terminal, ndx, catalog, index, store.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_lock.h"
#include "catalog/catalog_names.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "catalog/entry_number.h"
#include "catalog/label_table.h"
#include "index/index_set.h"
#include "platform/drive_map.h"
#include "platform/printer.h"
#include "state/form_state.h"
#include "state/report_state.h"
#include "state/search_state.h"
#include "state/settings_file.h"
#include "store/journal_kept_file.h"
#include "store/open_catalog_files.h"
#include "terminal/console.h"

namespace kornix::state {

// What the command line sets up: the platform around the program.
struct Platform {
  platform::DriveMap drives;
  std::optional<std::string> printerDestination;
  bool printerUtf8 = false;  // a file, device or program destination gets UTF-8 instead of code page 437
  // Replaces this process with the named sibling program (the utilities); returns only by raising.
  std::function<void(const std::string& program)> chain;
  // The catalogue this program holds, shared with the chain, which hands it on.
  std::shared_ptr<catalog::CatalogLock> catalogLock = std::make_shared<catalog::CatalogLock>();
};

// The installation's settings as the start-up sequence has read and corrected them.
struct Settings {
  int foreground = 7;
  int background = 0;
  int markerColour = 7;  // `MarkerColour`: colour of the field markers on the form
  std::string dataFileName;
  int indexSwitch = 0;  // `IndexSwitch`: 1 when the indexes are used
  int startupIndexSwitch = 0;  // `StartupIndexSwitch`
  bool singlePageMode = false;  // `SinglePageMode`
  bool firstPass = true;  // while set, " - LOADING NEW SETTINGS - " is not shown

  bool indexesOn() const { return indexSwitch == 1; }
  // A fresh search screen puts the switch back as the settings file had it.
  void restoreIndexSwitch() { indexSwitch = startupIndexSwitch; }
  // The switch a reopening of the index set leaves: off when an index file is missing.
  void keepIndexSwitchOf(const index::IndexSet::Reopened& reopened) { indexSwitch = reopened.indexSwitch; }
};

// The catalogue in use.
struct Catalog : store::OpenCatalogFiles {
  int level = 0;  // `Level` as stored
  catalog::EntryNumber entryNumber = 1;  // `EntryNumber`
  catalog::EntryNumber entryCount = 0;  // `EntryCount`
  catalog::EntryNumber lastEntry = 1;  // `LastEntry`
  catalog::LabelTable labels;
  // What the main menu warns of below its items: a settings file that is only read, or a directory where others
  // may put files and links of their own beside the catalogue's; empty when there is nothing to warn of.
  std::string startupWarning;
};

// The program-wide state, passed by reference to every screen.
struct ProgramState {
  ProgramState(terminal::Console& theConsole, Platform thePlatform);
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  terminal::Console& console;
  Platform platform;
  platform::Printer printer;
  Settings settings;
  Catalog catalog;
  index::IndexSet indexes;
  FormState form;
  SearchState search;
  ReportState report;

  terminal::Screen& screen() { return console.screen(); }
  // Opens KORNIX.KXF in the current directory, creating it when missing.
  SettingsFile openSettings() { return SettingsFile::open(platform.drives.resolve(SettingsFile::FileName)); }
  // Closes the catalogue's data files and control file (the indexes are closed on their own, before them), and
  // removes the journal kept between changes.
  void closeFiles() {
    catalog.dataFiles.close();
    catalog.control.close();
    catalog.journalFile.release();
  }
  // Sets the current colours (foreground on background).
  void normalColours() { screen().setColors(settings.foreground, settings.background); }
  // The background colour as foreground on the foreground colour.
  void inverseColours() { screen().setColors(settings.background, settings.foreground); }
};

}  // namespace kornix::state
