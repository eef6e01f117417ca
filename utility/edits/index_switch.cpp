/*
 * Checks whether the catalogue's index files can be used and writes the index switch into the
 * settings. Switching on goes through indexFileProblems first and throws before anything is
 * written; switching off skips that check, so damaged indexes can still be turned off.
 */
#include "utility/edits/index_switch.h"

#include <filesystem>

#include "index/index_set.h"
#include "ndx/tree_check.h"
#include "state/settings_file.h"
#include "store/whole_file_change.h"
#include "utility/utility_error.h"

namespace kornix::utility {

std::vector<std::string> indexFileProblems(const platform::DriveMap& drives, const CatalogInUse& where) {
  // Such a name rules out the whole index set, so this one problem is the full answer and no file
  // is looked at.
  if (where.numberInName)
    return {where.dataFileName + ": numbers may not be used in a file name, so it has no indexes"};
  std::vector<std::string> problems;
  for (const std::string& file : where.indexFiles) {
    const std::string path = where.path(drives, file);
    if (!std::filesystem::exists(path)) {
      problems.push_back(file + " is missing");
      continue;
    }
    // The callback drops the keys, because only the verdict on the tree and its key type and
    // length are wanted. The key format is judged only for a sound tree, so a file adds at most
    // one problem.
    const ndx::TreeCheck check = ndx::checkTree(path, [](std::string_view, std::int32_t) {});
    if (!check.sound()) {
      problems.push_back(file + " is damaged: " + check.problems.front());
    } else if (check.keyType != 0 || check.keyLength != index::IndexSet::KeyLength) {
      problems.push_back(file + ": its keys are not text of " + std::to_string(index::IndexSet::KeyLength) +
                         " characters");
    }
  }
  return problems;
}

// Any value other than 1 counts as off.
bool indexesOn(const platform::DriveMap& drives) { return readSettings(drives).indexSwitch == 1; }

std::optional<platform::PlatformError> switchIndexes(const platform::DriveMap& drives, bool on) {
  if (on) {
    const std::vector<std::string> problems = indexFileProblems(drives, catalogInUse(readSettings(drives)));
    if (!problems.empty()) {
      std::string message = "the indexes cannot be switched on: " + problems.front();
      // The first problem is already in the message, so the loop starts at 1: two problems read
      // "first; second (rebuild them first)".
      for (std::size_t i = 1; i < problems.size(); ++i) message += "; " + problems[i];
      throw UtilityError(message + " (rebuild them first)");
    }
  }
  return onFile(state::SettingsFile::FileName, [&] {
    const std::string path = drives.resolve(state::SettingsFile::FileName);
    return store::changeWholeFiles(catalogInUse(readSettings(drives)).names, drives, {path},
                         [&] { state::SettingsFile::open(path).setIndexSwitch(on ? 1 : 0); });
  });
}

}  // namespace kornix::utility
