#include "store/import_change.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "catalog/level.h"
#include "platform/side_by_side.h"
#include "store/index_merge.h"

namespace kornix::store {

ImportChange::ImportChange(const platform::DriveMap& drives, const catalog::CatalogNames& names,
                           const std::array<std::string, index::IndexSet::Members>& indexFiles, bool withIndexes)
    : indexFiles_(indexFiles),
      withIndexes_(withIndexes),
      paths_(store::catalogueFilePaths(names, drives,
                                         withIndexes ? std::span<const std::string>(indexFiles)
                                                     : std::span<const std::string>())) {
  // An empty data file and no control file: the lock made the data file, and the import creates the catalogue.
  createsCatalogue_ = std::filesystem::file_size(paths_.dataFile) == 0 &&
                      !std::filesystem::exists(std::filesystem::symlink_status(paths_.controlFile));
  journal_ = store::beginCatalogChange(
      names, drives, withIndexes ? std::span<const std::string>(indexFiles) : std::span<const std::string>());
  try {
    // The data file is there (the lock made it); every other file the import creates is kept as not existing,
    // so that putting the change back removes it.
    journal_.keepSizeOnDisk(paths_.dataFile);
    for (const std::string* file : {&paths_.secondFile, &paths_.thirdFile}) {
      if (!journal_.keepAbsent(*file)) journal_.keepSizeOnDisk(*file);
    }
    if (!journal_.keepAbsent(paths_.controlFile)) journal_.keepWholeFile(paths_.controlFile);
    // The indexes are written anew in their places, each kept aside meanwhile.
    originalIndexes_ = journal_.keepOriginals(paths_.indexFiles);
    journal_.makeDurable();

    control_.open(paths_.controlFile);
    level_ = control_.level();
    labels_ = control_.labels();
    writer_.emplace(names, drives, level_, journal_, control_.entryCount(), control_.lastEntry(), withIndexes);
  } catch (...) {
    putBack();
    throw;
  }
}

ImportChange::~ImportChange() {
  if (!journal_.isOpen()) return;
  try {
    putBack();
  } catch (const platform::PlatformError&) {
    // The journal stays, and the next program to open the catalogue puts it back.
  }
}

std::optional<platform::PlatformError> ImportChange::finish() {
  // The indexes are written while the last entries are written and the data files made durable.
  std::array<IndexAddition, index::IndexSet::Members> additions;
  std::vector<std::function<void()>> tasks{[this] {
    writer_->finish();
    control_.setLastEntry(writer_->lastEntry());
    control_.setEntryCount(writer_->lastEntry());
    control_.sync();
  }};
  if (withIndexes_) {
    for (std::size_t k = 0; k < additions.size(); ++k) {
      additions[k] = {indexFiles_[k], paths_.indexFiles[k], originalIndexes_[k], std::move(writer_->keys(k))};
    }
    tasks.emplace_back([&additions] { addKeysInBulk(additions); });
  }
  platform::runSideBySide(std::move(tasks));
  return journal_.finish();
}

void ImportChange::putBack() {
  writer_.reset();
  control_.close();
  journal_.putBack();
  if (createsCatalogue_) ::unlink(paths_.dataFile.c_str());
}

}  // namespace kornix::store
