/*
 * Keeps at most one lock, on the data file of the catalogue in use, and names the program that has
 * it otherwise. A lock taken over through inherit is judged by hold just like one taken here.
 * PlatformError ends in hold as an outcome, while catalogHolder lets it through to its caller.
 */
#include "catalog/catalog_lock.h"

#include <filesystem>

#include "platform/platform_error.h"

namespace kornix::catalog {

CatalogLock::Outcome CatalogLock::hold(const CatalogNames& names, const platform::DriveMap& drives,
                                       WhenMissing whenMissing) {
  std::optional<platform::FileLock> taken;
  std::string path;
  try {
    path = drives.resolve(names.dataFile);
    if (held_ && held_->holds(path)) return Outcome::Held;
    taken = platform::FileLock::take(path, whenMissing);
  } catch (const platform::PlatformError&) {
    std::error_code unknown;
    // An empty path means that the name did not resolve, which says nothing about a missing file.
    // Neither does an existence test that itself failed and set the error code.
    if (whenMissing == WhenMissing::Refuse && !path.empty() && !std::filesystem::exists(path, unknown) && !unknown) {
      return Outcome::Missing;
    }
    // Left to the opening of the catalogue, which meets the same failure where the user is told of it.
    return Outcome::Unlocked;
  }
  if (!taken) return Outcome::InUse;
  // The earlier lock goes only now that the new one is taken, so every other outcome leaves it
  // held.
  held_ = std::move(taken);
  return Outcome::Held;
}

void CatalogLock::inherit(int descriptor) { held_ = platform::FileLock::inherit(descriptor); }

std::optional<int> CatalogLock::descriptor() const {
  if (!held_) return std::nullopt;
  return held_->descriptor();
}

std::string catalogHolder(const CatalogNames& names, const platform::DriveMap& drives) {
  const std::optional<platform::LockHolder> holder = platform::lockHolderOf(drives.resolve(names.dataFile));
  if (!holder) return "another program";
  const std::string process = "process " + std::to_string(holder->processId);
  return holder->program.empty() ? "another program (" + process + ")" : holder->program + " (" + process + ")";
}

}  // namespace kornix::catalog
