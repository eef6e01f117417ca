/*
 * Turns the stored settings into the file names of the catalogue in use, then locks or opens those
 * files. readSettings supplies the data file name, catalogInUse checks it and derives the other
 * names from it, and holdCatalog and openCatalog each run both again instead of sharing a result.
 * A settings change between the two calls is therefore seen by the second.
 */
#include "utility/catalog_in_use.h"

#include <algorithm>
#include <filesystem>

#include "catalog/level.h"
#include "state/settings_file.h"
#include "utility/shown_text.h"
#include "utility/utility_error.h"

namespace kornix::utility {

UtilitySettings readSettings(const platform::DriveMap& drives) {
  UtilitySettings settings;
  // Set before the early return below, so that a missing settings file still yields a name to work
  // with.
  settings.dataFileName = state::dataFileNameInUse("");
  const std::string path = onFile(state::SettingsFile::FileName, [&] { return drives.resolve(state::SettingsFile::FileName); });
  if (!std::filesystem::exists(path)) return settings;
  onFile(state::SettingsFile::FileName, [&] {
    auto file = state::SettingsFile::open(path);
    const state::SettingsFile::Colours colours = state::coloursInUse(file.colours());
    settings.foreground = colours.foreground;
    settings.background = colours.background;
    settings.dataFileName = state::dataFileNameInUse(file.dataFileName());
    // Only a stored 1 turns the indexes on; a stored 2 or -1 reads as 0.
    settings.indexSwitch = file.indexSwitch() == 1 ? 1 : 0;
  });
  return settings;
}

std::string CatalogInUse::path(const platform::DriveMap& drives, const std::string& name) const {
  return onFile(name, [&] { return drives.resolve(name); });
}

// A directory or FIFO under the data file's name counts as absent.
bool CatalogInUse::exists(const platform::DriveMap& drives) const {
  return std::filesystem::is_regular_file(path(drives, names.dataFile));
}

CatalogInUse catalogInUse(const UtilitySettings& settings) {
  CatalogInUse where;
  where.dataFileName = settings.dataFileName;
  // A name holding control characters would create files of such names, and show them raw in messages.
  const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  // The bytes are tested unsigned: as a signed char, 0x82 would be -126, fall below 0x20 and be
  // refused.
  if (std::ranges::any_of(settings.dataFileName, control)) {
    throw UtilityError(shownText(settings.dataFileName) + ": " + platformFailureText(platform::errorcode::BadFileName));
  }
  where.names = onFile(shownText(settings.dataFileName),
                       [&] { return catalog::deriveCatalogNames(settings.dataFileName); });
  // Must come before the index names are derived, or they would follow the rejected name and not
  // the default.
  if (where.names.replacedByDefault) where.dataFileName = where.names.dataFile;
  const index::IndexNames indexNames = index::indexNamesFor(where.dataFileName);
  where.numberInName = indexNames.numberInName;
  if (!where.numberInName) {
    // With a number in the name the entries stay empty strings, so callers test numberInName
    // before using them.
    for (std::size_t k = 0; k < where.indexFiles.size(); ++k) where.indexFiles[k] = indexNames.names[k];
  }
  return where;
}

bool holdCatalog(catalog::CatalogLock& lock, const platform::DriveMap& drives, WhenMissing whenMissing) {
  using Outcome = catalog::CatalogLock::Outcome;
  const CatalogInUse where = catalogInUse(readSettings(drives));
  const Outcome outcome = lock.hold(where.names, drives,
                                    whenMissing == WhenMissing::Create ? catalog::CatalogLock::WhenMissing::Create
                                                                       : catalog::CatalogLock::WhenMissing::Refuse);
  if (outcome == Outcome::InUse) {
    throw UtilityError(where.names.dataFile + " is in use by " + shownText(catalog::catalogHolder(where.names, drives)) +
                       "; nothing was changed");
  }
  return outcome != Outcome::Missing;
}

void openCatalog(OpenCatalog& catalog, const platform::DriveMap& drives, WhenMissing whenMissing) {
  catalog.where = catalogInUse(readSettings(drives));
  // Comes before the control file is opened, so that a refusal leaves the directory untouched.
  if (whenMissing == WhenMissing::Refuse && !catalog.where.exists(drives)) {
    throw UtilityError(noCatalogMessage(catalog.where));
  }
  const catalog::CatalogNames& names = catalog.where.names;
  // The control file goes first because its level decides which data files are opened.
  onFile(names.controlFile, [&] {
    catalog.control.open(drives.resolve(names.controlFile));
    catalog.level = catalog.control.level();
    catalog.labels = catalog.control.labels();
  });
  // One open call covers up to three files, so an error names every candidate, as in "A or B or
  // C".
  std::string dataFiles = names.dataFile;
  if (catalog::usesSecondFile(catalog.level)) dataFiles += " or " + names.secondFile;
  if (catalog::usesThirdFile(catalog.level)) dataFiles += " or " + names.thirdFile;
  onFile(dataFiles, [&] { catalog.data.open(names, catalog.level, drives); });
}

std::string noCatalogMessage(const CatalogInUse& where) {
  return "there is no catalogue " + where.names.dataFile + " here (its data file is missing)";
}

}  // namespace kornix::utility
