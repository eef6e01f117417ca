/*
 * Runs a caller's writes under a journal, which undoes them if keeping, writing or syncing throws.
 */
#include "store/whole_file_change.h"

#include <filesystem>

#include "platform/directory_sync.h"
#include "store/catalog_journal.h"

namespace kornix::store {
namespace {

bool isBeside(const std::string& file, const std::string& journal) {
  // Compares text without resolving links: "a/../x" and "x" share a parent.
  return std::filesystem::absolute(file).lexically_normal().parent_path() ==
         std::filesystem::absolute(journal).lexically_normal().parent_path();
}

}  // namespace

std::optional<platform::PlatformError> changeWholeFiles(const catalog::CatalogNames& names,
                                                        const platform::DriveMap& drives,
                                                        const std::vector<std::string>& paths,
                                                        const std::function<void()>& change) {
  RollbackJournal journal = beginCatalogChange(names, drives, {});
  try {
    for (const std::string& path : paths) {
      if (isBeside(path, journal.path())) journal.keepWholeFile(path);
    }
    journal.makeDurable();
    change();
    // Must come before finish(), which gives up the old bytes.
    for (const std::string& path : paths) platform::syncFile(path);
  } catch (...) {
    // If this throws, its error replaces the one caught.
    journal.putBack();
    throw;
  }
  // Outside the try, so a failure raised here leaves the journal for the next program.
  return journal.finish();
}

}  // namespace kornix::store
