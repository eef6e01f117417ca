#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kornix::store {

// The files a rollback journal may name: those of one set (a catalogue's), by plain name in the journal's
// directory, each with what no file of its kind exceeds. A journal names nothing else, and put-back checks
// every name, size and offset a journal holds against these before it writes anything.
struct JournalledFile {
  std::string name;           // a plain name, matched regardless of letter case
  std::uint64_t largestSize;  // no size or offset of the file lies beyond it
  // The changes journalled only overwrite and append to it: putting it back never makes it longer than it is.
  bool onlyGrows = false;
  // The catalogue's lock is taken on it (taking the lock creates it): it is never removed, not even when the
  // change created it.
  bool holdsLock = false;
  // The plain name, in the same directory, under which a change that writes the file anew keeps the file as it
  // was (RollbackJournal::keepOriginals); empty for a file never kept so.
  std::string keptAs = {};
};

struct JournalledFiles {
  std::vector<JournalledFile> files;
  // The file whose owner may own the journal besides the user running the program (the catalogue's data file).
  std::string ownerFile;

  // The file of that name, regardless of letter case; nullptr for a name not of the set.
  const JournalledFile* find(std::string_view name) const;
};

}  // namespace kornix::store
