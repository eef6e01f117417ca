/*
 * Rebuilds the catalogue's indexes one after the other from its data file. The settings give the
 * data file's name, and from it come the names of the index files. For each member the keys are
 * collected and sorted in memory, written to a temporary file and renamed over the old index. The
 * first failure to write ends the work with a status and a message, and members finished before it
 * keep their new files.
 */
#include "utility/reindex.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/data_files.h"
#include "catalog/level.h"
#include "index/index_keys.h"
#include "index/index_set.h"
#include "ndx/bulk_build.h"
#include "ndx/index_engine.h"
#include "state/settings_file.h"

namespace kornix::utility {

namespace {

// In member order; members count from 1, so member 1 takes the first expression.
constexpr const char* Expressions[index::IndexSet::Members] = {"TITLE", "STARS", "DIRECTOR"};

// Kept compact: a rebuild holds one member's keys in memory at a time, 44 bytes an entry.
struct KeyEntry {
  std::array<char, index::IndexSet::KeyLength> key;
  std::int32_t record;

  std::string_view keyText() const { return {key.data(), key.size()}; }
};

bool indexedStatus(int status) { return status == 2 || status == 9; }

// Goes through the whole data file for one member, so a rebuild reads it once per member and never
// holds the keys of two members together.
std::vector<KeyEntry> keysOfMember(catalog::DataFiles& data, int member) {
  std::vector<KeyEntry> keys;
  const catalog::Field field = index::keyField(member);
  const std::uint32_t records = data.recordCount();
  for (std::uint32_t entry = 1; entry <= records; ++entry) {
    const catalog::CatalogRecord record = data.read(entry);
    if (!indexedStatus(record.status())) continue;
    const std::string key = record.field(field);
    if (index::isBlankKey(key)) continue;
    KeyEntry& added = keys.emplace_back();
    // Copies KeyLength characters whatever the key's own size, so the field must be at least that
    // long.
    std::copy_n(key.begin(), added.key.size(), added.key.begin());
    added.record = static_cast<std::int32_t>(entry);
  }
  // Entries were read in entry order; a stable sort keeps that order among equal keys. Keys compare as
  // unsigned bytes, as the index orders them.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const KeyEntry& a, const KeyEntry& b) { return a.keyText() < b.keyText(); });
  return keys;
}

// Adds the keys in the order given, so they must come sorted from keysOfMember(). On a failed add
// it returns without finishing the file, and the caller removes what was written.
int writeIndex(const std::string& path, int member, const std::vector<KeyEntry>& keys) {
  ndx::IndexLayout layout;
  layout.keyLength = index::IndexSet::KeyLength;
  layout.expression = Expressions[member - 1];
  ndx::BulkBuilder builder(path, layout);
  for (const KeyEntry& entry : keys) {
    if (const int status = builder.add(entry.keyText(), entry.record); status != ndx::status::Ok) return status;
  }
  return builder.finish();
}

}  // namespace

ReindexResult reindexCatalog(const console::DriveMap& drives) {
  ReindexResult result;
  std::string dataFileName;
  {
    auto settings = state::SettingsFile::open(drives.resolve(state::SettingsFile::FileName));
    dataFileName = state::dataFileNameInUse(settings.dataFileName());
  }
  const catalog::CatalogNames names = catalog::deriveCatalogNames(dataFileName);
  // The index names and the message below must go with the data file that is really opened.
  if (names.replacedByDefault) dataFileName = names.dataFile;
  const index::IndexNames indexNames = index::indexNamesFor(dataFileName);
  // Returns before anything is written, so existing index files stay as they are.
  if (indexNames.numberInName) {
    result.status = ndx::status::BadName;
    result.message = "Numbers may not be used in a filename: " + dataFileName;
    return result;
  }

  catalog::DataFiles data;
  data.open(names, catalog::CollectorLevel, drives);
  for (int member = 1; member <= index::IndexSet::Members; ++member) {
    RebuiltIndex& rebuilt = result.indexes[static_cast<std::size_t>(member - 1)];
    rebuilt.fileName = indexNames.names[static_cast<std::size_t>(member - 1)];
    const std::string path = drives.resolve(rebuilt.fileName);
    // VIDEOS01.NDX is first written as VIDEOS01.NDX.new beside it, so the rename stays within one
    // directory.
    const std::string temporary = path + ".new";
    const std::vector<KeyEntry> keys = keysOfMember(data, member);
    result.status = writeIndex(temporary, member, keys);
    if (result.status == ndx::status::Ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
      // A failed rename reports the system's error number in the field that otherwise holds an
      // index status.
      result.status = errno;
    }
    if (result.status != ndx::status::Ok) {
      std::remove(temporary.c_str());
      result.message = "Could not write " + rebuilt.fileName + ": status " + std::to_string(result.status);
      return result;
    }
    // Set only after the rename, so the count stays 0 for a member that failed or was not reached.
    rebuilt.keys = keys.size();
  }
  return result;
}

}  // namespace kornix::utility
