#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "durability/power_cut.h"

namespace kornix::testing {

// The files of the catalogue VIDEOS.DAT and its journal.
extern const std::vector<std::string> CatalogueFiles;
extern const std::string JournalFile;

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback);

Files filesIn(const std::filesystem::path& directory);
std::set<std::string> namesOf(const Files& files);
// Makes the directory hold exactly `files`.
void putFiles(const std::filesystem::path& directory, const Files& files);
// The catalogue's files among `files`; a missing file counts as an empty one, as the program creates it empty
// when it opens it.
Files catalogueFilesOf(const Files& files);

// What breaks the rules of a catalogue of the level in the current directory: a count that hides an entry, a
// journal left, an unsound index; and, for indexes kept up to date, an index key that is not its entry's or an
// entry in use whose key an index lacks. A catalogue whose indexes were never made has no trees to walk.
std::vector<std::string> catalogueProblems(int level, bool indexesUpToDate = true, bool indexesMade = true);
// The first few problems, one a line.
std::string describe(const std::vector<std::string>& problems);
// The names of the files that are not the same in `files` and in `expected` (missing, added or of other bytes),
// for a failure.
std::string differences(const Files& files, const Files& expected);

// What became of the state a power cut after the first `position` calls of the log leaves (of the calls
// pending then, those `kept` marks lasting), put in the current directory and opened as kornix opens a
// catalogue at the level.
struct PutBack {
  Files catalogue;  // the catalogue's files after the opening
  Files files;      // every file in the directory after the put-back
  std::set<std::string> names;  // of every file in the directory after the put-back
  bool journalPlayedBack = false;
  std::vector<std::string> problems;
  std::string where;  // the cut, told for a failure
};
PutBack playBackCut(const PowerCutLog& log, std::size_t position, const std::vector<bool>& kept, int level,
                       bool indexesUpToDate = true, bool indexesMade = true);

}  // namespace kornix::testing
