#pragma once

#include <array>
#include <string>

#include "catalog/catalog_lock.h"
#include "catalog/catalog_names.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "catalog/label_table.h"
#include "index/index_set.h"
#include "platform/drive_map.h"

namespace kornix::utility {

// The installation's settings as the utility reads them: nothing is created when the settings file is missing.
struct UtilitySettings {
  int foreground = 7;  // corrected as the catalogue program corrects them
  int background = 0;
  std::string dataFileName;  // in use: the stored name, or VIDEOS.DAT when none is stored
  int indexSwitch = 0;  // 1 when the indexes are on
};
UtilitySettings readSettings(const platform::DriveMap& drives);

// The catalogue the settings name: its files and its index files.
struct CatalogInUse {
  std::string dataFileName;
  catalog::CatalogNames names;
  bool numberInName = false;  // the name holds a digit 1 to 9, so it has no index files
  std::array<std::string, index::IndexSet::Members> indexFiles;  // e.g. VIDEOS01.NDX

  // The path of one of the catalogue's files.
  std::string path(const platform::DriveMap& drives, const std::string& name) const;
  // Whether the data file is there.
  bool exists(const platform::DriveMap& drives) const;
};
// Raises UtilityError when the data file name cannot name a catalogue.
CatalogInUse catalogInUse(const UtilitySettings& settings);

// What a command does with a catalogue that is not there yet.
enum class WhenMissing { Refuse, Create };

// The catalogue's control file and data files, open for its level.
struct OpenCatalog {
  CatalogInUse where;
  int level = 0;
  catalog::LabelTable labels;
  catalog::ControlFile control;
  catalog::DataFiles data;
};

// Opens the catalogue named in the settings. When its data file is missing the catalogue is created with
// WhenMissing::Create, and otherwise refused with a UtilityError that says there is no catalogue here, leaving
// the directory as it was. File errors raise UtilityError naming the file.
void openCatalog(OpenCatalog& catalog, const platform::DriveMap& drives, WhenMissing whenMissing);

// Holds the catalogue the settings name for this program (it may already hold it: kornix hands its lock on when
// it starts the utility). A catalogue that another program holds is refused with a UtilityError that names the
// holder, nothing changed. A catalogue that is not there yet is created under the lock (its empty data file)
// with WhenMissing::Create; with WhenMissing::Refuse nothing is created and nothing held: false.
bool holdCatalog(catalog::CatalogLock& lock, const platform::DriveMap& drives, WhenMissing whenMissing);

// "the catalogue VIDEOS.DAT is not here": the message for a missing data file.
std::string noCatalogMessage(const CatalogInUse& where);

}  // namespace kornix::utility
