#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/catalog_record.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "platform/drive_map.h"
#include "state/settings_file.h"
#include "support/scenario.h"
#include "terminal/console.h"
#include "utility/menu/utility_menu.h"
#include "utility/subcommands.h"
#include "utility/utility_command_line.h"

namespace kornix::testing {

// One entry to store: its fields (code page 437) and whether it is marked deleted afterwards.
struct StoredEntry {
  std::map<catalog::Field, std::string> fields;
  bool deleted = false;
};

// Writes the entries into the catalogue VIDEOS.DAT of the current directory at the given level, one after
// another as the new-entry form places, links and saves them (every field padded with blanks), then leaves
// the entry count as the form does.
inline void storeEntries(int level, const std::vector<StoredEntry>& entries) {
  const catalog::CatalogNames names = catalog::deriveCatalogNames("VIDEOS.DAT");
  const platform::DriveMap drives;
  catalog::ControlFile control;
  control.open(names.controlFile);
  control.setLevel(level);
  catalog::DataFiles data;
  data.open(names, level, drives);
  catalog::EntryNumber lastEntry = control.lastEntry();
  catalog::EntryNumber entryNumber = control.entryCount() + 1;
  for (const StoredEntry& entry : entries) {
    catalog::CatalogRecord record;
    for (int field = 0; field < catalog::FieldCount; ++field) record.setField(static_cast<catalog::Field>(field), "");
    for (const auto& [field, text] : entry.fields) record.setField(field, text);
    entryNumber = data.firstFree(entryNumber);
    data.writeNew(entryNumber, record, control, lastEntry);
    if (entry.deleted) data.toggleDeleted(entryNumber);
    ++entryNumber;
  }
  control.setEntryCount(entryNumber - 1);
}

// An entry with a title, stars and director.
inline StoredEntry entry(const std::string& title, const std::string& stars, const std::string& director,
                         bool deleted = false) {
  return {{{catalog::Field::Title, title}, {catalog::Field::Stars, stars}, {catalog::Field::Director, director}},
          deleted};
}

// The outcome of a command of kornix-utility run in-process.
struct CommandResult {
  int status = 0;
  std::string out;
  std::string err;
};

inline CommandResult runUtilityCommand(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = utility::runCommand(utility::parseUtilityCommandLine(arguments), out, err);
  return {status, out.str(), err.str()};
}

// The utility's menu run on scripted keys in the current directory.
struct MenuRun {
  int status = 0;
  std::vector<std::string> chained;
  std::optional<terminal::Screen> waiting;  // the screen when the keys ran out

  std::string row(int number) const { return waiting ? waiting->shownRow(number) : std::string(); }
  std::string text(int number, int column, int length) const {
    return row(number).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }
  bool shows(const std::string& text) const {
    for (int r = 1; r <= terminal::Screen::Rows; ++r) {
      if (row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

inline MenuRun runMenu(std::string_view keys) {
  ScenarioTerminal terminal(keys);
  terminal::Console console(terminal);
  MenuRun run;
  state::Platform platform;
  platform.chain = [&run](const std::string& program) { run.chained.push_back(program); };
  run.status = utility::runUtilityMenu(console, std::move(platform));
  run.waiting = terminal.waitingScreen();
  return run;
}

// Settings record 2 as stored: the index switch and the launch marker.
inline int storedIndexSwitch(const TemporaryDirectory& directory) {
  return recordInteger(directory.read(state::SettingsFile::FileName), state::SettingsFile::RecordLength, 2, 0);
}
inline int storedLaunchMarker(const TemporaryDirectory& directory) {
  return recordInteger(directory.read(state::SettingsFile::FileName), state::SettingsFile::RecordLength, 2, 18);
}

// Every file of a directory with its bytes, to tell that nothing changed.
inline std::map<std::string, std::vector<std::uint8_t>> directoryBytes(const TemporaryDirectory& directory) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& file : std::filesystem::directory_iterator(directory.path())) {
    const std::string name = file.path().filename().string();
    files[name] = directory.read(name);
  }
  return files;
}

}  // namespace kornix::testing
