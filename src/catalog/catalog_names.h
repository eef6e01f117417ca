#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kornix::catalog {

// The files of one catalogue, all named after its data file. Names are as the program stores them (a drive
// letter and colon may lead); DriveMap turns them into paths.
struct CatalogNames {
  std::string dataFile;     // extension DAT
  std::string secondFile;   // DA2
  std::string thirdFile;    // DA3
  std::string controlFile;  // KXR
  std::string journalFile;  // KXJ: the rollback journal of a change in progress
  std::string baseName;     // the data file name before its first "."; the index names are built from it
  bool replacedByDefault = false;  // the stored name was unusable and "VIDEO.DAT" is used for this run
};

inline constexpr std::string_view FallbackDataFileName = "VIDEO.DAT";

// Why `name` (a data file name as the settings store it or a user types it) would reach beyond the catalogue's
// directory, or put bytes into a file name that no one could type: nothing when it is an optional drive letter
// and colon followed by a plain name, without a backslash or "/", without "..", without a control character.
std::optional<std::string> outsideTheCatalogue(std::string_view name);

// Derives the companion names from the data file name as stored (up to 14 characters, trailing blanks
// allowed). A character above code 128 before the first "." makes the catalogue "VIDEO.DAT" for this run.
// Fails with PlatformError 5 (illegal function call) when the first 14 characters hold no ".", and with 64 (bad
// file name) for a name `outsideTheCatalogue` refuses.
CatalogNames deriveCatalogNames(std::string_view storedDataFileName);

}  // namespace kornix::catalog
