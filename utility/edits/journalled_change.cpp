/*
 * Runs a change to whole files under the catalogue's rollback journal. The order carries the
 * guarantee: old contents kept, journal durable, change made, files synced, journal finished.
 */
#include "utility/edits/journalled_change.h"

#include <filesystem>

#include "platform/directory_sync.h"
#include "store/catalog_journal.h"

namespace kornix::utility {
namespace {

// Compares the directories as text once both are absolute and normalized: "a/../b/x" lies beside
// "b/y", but a directory reached through a symbolic link does not match its real name.
bool isBeside(const std::string& file, const std::string& journal) {
  return std::filesystem::absolute(file).lexically_normal().parent_path() ==
         std::filesystem::absolute(journal).lexically_normal().parent_path();
}

}  // namespace

std::optional<platform::PlatformError> changeThroughJournal(const CatalogInUse& where, const platform::DriveMap& drives,
                                                           const std::vector<std::string>& paths,
                                                           const std::function<void()>& change) {
  store::RollbackJournal journal = store::beginCatalogChange(where.names, drives, {});
  try {
    for (const std::string& path : paths) {
      if (isBeside(path, journal.path())) journal.keepWholeFile(path);
    }
    journal.makeDurable();
    change();
    // The new contents must be on disk before finish gives up the journal, or a power cut could
    // leave a partial change with nothing to undo it.
    for (const std::string& path : paths) platform::syncFile(path);
  } catch (...) {
    journal.putBack();
    throw;
  }
  return journal.finish();
}

std::string doneButUnflushedText(const platform::PlatformError& flush, const std::string& change) {
  return "The " + change + " is done, but its directory could not be flushed (" + flush.trouble() +
         "): a power cut before the system writes it out could still undo it.";
}

}  // namespace kornix::utility
