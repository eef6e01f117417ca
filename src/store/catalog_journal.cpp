#include "store/catalog_journal.h"

#include <cstdint>
#include <filesystem>
#include <limits>

#include "catalog/control_file.h"
#include "catalog/entry_number.h"
#include "platform/platform_error.h"

namespace kornix::store {
namespace {

constexpr std::uint64_t ControlRecords = 15;
// A data file may be sparse and far larger than its entries need; a change only overwrites and appends to it,
// so put-back never makes it longer than it is.
constexpr std::uint64_t LargestDataFile = std::numeric_limits<std::int64_t>::max();
// The installation's settings file, changed through the catalogue's journal when it lies beside the catalogue:
// two records of 22 bytes.
constexpr const char* SettingsFileName = "KORNIX.KXF";
constexpr std::uint64_t SettingsFileSize = 2 * 22;
// An index is a tree of 512-byte pages, each leaf holding at least one key and each branch two pages: an index
// of the most entries a catalogue holds fits in two pages an entry and its header.
constexpr std::uint64_t IndexPage = 512;
constexpr std::uint64_t LargestIndex = (2 * std::uint64_t{catalog::HighestEntryNumber} + 1) * IndexPage;
// An index written anew by a change keeps its old bytes under its name with this added.
constexpr const char* KeptIndexSuffix = ".kept";

std::filesystem::path absoluteDirectoryOf(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().parent_path();
}

std::string plainName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

CatalogueFilePaths catalogueFilePaths(const catalog::CatalogNames& names, const platform::DriveMap& drives,
                                      std::span<const std::string> indexFileNames) {
  CatalogueFilePaths paths{.dataFile = drives.resolve(names.dataFile),
                           .secondFile = drives.resolve(names.secondFile),
                           .thirdFile = drives.resolve(names.thirdFile),
                           .controlFile = drives.resolve(names.controlFile),
                           .journalFile = drives.resolve(names.journalFile),
                           .indexFiles = {}};
  for (const std::string& name : indexFileNames) paths.indexFiles.push_back(drives.resolve(name));
  return paths;
}

store::JournalledFiles catalogueJournalFiles(const catalog::CatalogNames& names, const platform::DriveMap& drives,
                                               std::span<const std::string> indexFileNames) {
  const CatalogueFilePaths paths = catalogueFilePaths(names, drives, indexFileNames);
  store::JournalledFiles files{
      .files = {{.name = plainName(paths.dataFile),
                 .largestSize = LargestDataFile,
                 .onlyGrows = true,
                 .holdsLock = true},
                {plainName(paths.secondFile), LargestDataFile, true},
                {plainName(paths.thirdFile), LargestDataFile, true},
                {plainName(paths.controlFile), ControlRecords * catalog::ControlFile::RecordLength, false}},
      .ownerFile = plainName(paths.dataFile)};
  for (const std::string& index : paths.indexFiles) {
    files.files.push_back({plainName(index), LargestIndex, false, false, plainName(index) + KeptIndexSuffix});
  }
  const std::string settings = drives.resolve(SettingsFileName);
  if (absoluteDirectoryOf(settings) == absoluteDirectoryOf(paths.journalFile)) {
    files.files.push_back({plainName(settings), SettingsFileSize, false});
  }
  return files;
}

store::RollbackJournal beginCatalogChange(const catalog::CatalogNames& names, const platform::DriveMap& drives,
                                              std::span<const std::string> indexFileNames) {
  return store::RollbackJournal::begin(drives.resolve(names.journalFile),
                                         catalogueJournalFiles(names, drives, indexFileNames));
}

store::RollbackJournal::PutBack putBackLeftoverChange(const catalog::CatalogNames& names,
                                                      const platform::DriveMap& drives,
                                                      std::span<const std::string> indexFileNames) {
  std::string journal;
  store::JournalledFiles files;
  try {
    journal = drives.resolve(names.journalFile);
    files = catalogueJournalFiles(names, drives, indexFileNames);
  } catch (const platform::PlatformError&) {
    return {};  // a drive that is not there holds no journal; opening the catalogue's files tells why
  }
  const store::RollbackJournal::PutBack found = store::RollbackJournal::putBackLeftover(journal, files);
  store::RollbackJournal::removeLeftOriginals(journal, files);
  return found;
}

}  // namespace kornix::store
