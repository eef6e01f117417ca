/*
 * Rebuilds the files a power cut would leave, runs the program's own put-back over them and judges
 * the outcome. playBackCut leads: it fills the current directory, plays back a leftover journal,
 * takes a snapshot and then has catalogueProblems open the catalogue and list what is wrong. The
 * catalogue is named by relative paths and putFiles empties the directory first, so the caller
 * must stand in a directory kept for the test.
 */
#include "durability/catalog_state.h"

#include <cstdlib>
#include <fstream>

#include "catalog/catalog_names.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "index/index_keys.h"
#include "index/index_set.h"
#include "ndx/tree_check.h"
#include "platform/drive_map.h"
#include "store/catalog_journal.h"

namespace kornix::testing {

namespace fs = std::filesystem;

// An empty variable counts as unset. The value is read as a decimal number.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

// The order matters: catalogueProblems finds the index of member n at position 3 + n, and
// playBackCut takes everything from position 4 on as index files.
const std::vector<std::string> CatalogueFiles{"VIDEOS.DAT",   "VIDEOS.DA2",   "VIDEOS.DA3",  "VIDEOS.KXR",
                                              "VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"};
const std::string JournalFile = "VIDEOS.KXJ";

Files filesIn(const fs::path& directory) {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return files;
}

std::set<std::string> namesOf(const Files& files) {
  std::set<std::string> names;
  for (const auto& file : files) names.insert(file.first);
  return names;
}

void putFiles(const fs::path& directory, const Files& files) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) fs::remove(entry.path());
  for (const auto& [name, bytes] : files) {
    std::ofstream(directory / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

// The result has exactly the names of CatalogueFiles, whatever else was in the directory, so the
// results of two states can be compared directly.
Files catalogueFilesOf(const Files& files) {
  Files kept;
  for (const std::string& name : CatalogueFiles) {
    const auto found = files.find(name);
    kept[name] = found == files.end() ? std::vector<std::uint8_t>{} : found->second;
  }
  return kept;
}

// Problems are gathered rather than ending the check at the first, so one failure can show
// several.
std::vector<std::string> catalogueProblems(int level, bool indexesUpToDate, bool indexesMade) {
  std::vector<std::string> problems;
  if (fs::exists(JournalFile)) problems.push_back("the journal is still there");
  catalog::ControlFile control;
  control.open("VIDEOS.KXR");
  const double count = control.entryCount();
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), level, platform::DriveMap{});
  std::vector<catalog::CatalogRecord> entries;
  for (std::uint32_t entry = 1; entry <= data.recordCount(); ++entry) entries.push_back(data.read(entry));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int status = entries[i].status();
    // Entries are numbered from 1, so entries[i] is entry i + 1. With a count of 2, a third entry
    // is a problem unless its status is Empty: room past the count is allowed, contents there are
    // not.
    if (status != catalog::entrystatus::Empty && static_cast<double>(i + 1) > count) {
      problems.push_back("entry " + std::to_string(i + 1) + " beyond the count " + std::to_string(count));
    }
  }
  for (int member = 1; indexesMade && member <= index::IndexSet::Members; ++member) {
    // Member 1 gives position 4, VIDEOS01.NDX, and member 3 gives position 6, VIDEOS03.NDX.
    const std::string file = CatalogueFiles[static_cast<std::size_t>(3 + member)];
    const ndx::TreeCheck check = ndx::checkTree(file);
    for (const std::string& problem : check.problems) problems.push_back(file + ": " + problem);
    // The tree's own soundness is checked above even when its keys may lag behind the entries.
    if (!indexesUpToDate) continue;
    std::vector<bool> indexed(entries.size(), false);
    for (const ndx::IndexEntry& key : check.entries) {
      const auto entry = static_cast<std::size_t>(key.record);
      // The range is tested first, so an entry number of 0 or past the end never reaches the
      // vector. The entry's field is cut to KeyLength before it is compared with the stored key.
      if (entry < 1 || entry > entries.size() ||
          entries[entry - 1].field(index::keyField(member)).substr(0, index::IndexSet::KeyLength) != key.key) {
        problems.push_back(file + ": key \"" + key.key + "\" is not entry " + std::to_string(key.record) + "'s");
        continue;
      }
      indexed[entry - 1] = true;
    }
    // The loop above goes from keys to entries; this one goes back from entries to keys. Only an
    // entry in use with a key that is not blank must have been marked.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string key = entries[i].field(index::keyField(member)).substr(0, index::IndexSet::KeyLength);
      if (entries[i].status() == catalog::entrystatus::InUse && !index::isBlankKey(key) && !indexed[i]) {
        problems.push_back(file + ": lacks entry " + std::to_string(i + 1));
      }
    }
  }
  return problems;
}

std::string describe(const std::vector<std::string>& problems) {
  std::string text;
  // At most five problems are shown, each on an indented line of its own; an empty list gives an
  // empty text.
  for (std::size_t i = 0; i < problems.size() && i < 5; ++i) text += "\n  " + problems[i];
  return text;
}

std::string differences(const Files& files, const Files& expected) {
  std::string text;
  for (const auto& [name, bytes] : files) {
    const auto found = expected.find(name);
    if (found == expected.end()) text += " " + name + " (not expected)";
    else if (found->second != bytes) text += " " + name + " (other bytes)";
  }
  // The first loop cannot see names that only `expected` has, so they are looked for here.
  for (const auto& [name, bytes] : expected) {
    if (!files.contains(name)) text += " " + name + " (missing)";
  }
  return text;
}

PutBack playBackCut(const PowerCutLog& log, std::size_t position, const std::vector<bool>& kept, int level,
                       bool indexesUpToDate, bool indexesMade) {
  putFiles(fs::current_path(), log.cutState(position, kept));
  PutBack result;
  // Skips the three data files and the control file, which leaves the three indexes.
  const std::vector<std::string> indexFiles(CatalogueFiles.begin() + 4, CatalogueFiles.end());
  result.journalPlayedBack =
      store::putBackLeftoverChange(catalog::deriveCatalogNames("VIDEOS.DAT"), platform::DriveMap{}, indexFiles).found ==
      store::RollbackJournal::Found::PutBack;
  // Taken before the checks, which open the catalogue and so create whatever file of it is missing.
  const Files played = filesIn(fs::current_path());
  result.catalogue = catalogueFilesOf(played);
  result.names = namesOf(played);
  result.files = played;
  result.problems = catalogueProblems(level, indexesUpToDate, indexesMade);
  // The last number counts all calls pending at the cut, whether `kept` lets them last or not.
  result.where = "a power cut after call " + std::to_string(position) + " of " + std::to_string(log.size()) + ", " +
                 std::to_string(kept.size()) + " calls not synced";
  return result;
}

}  // namespace kornix::testing
