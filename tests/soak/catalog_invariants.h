#pragma once

#include <map>
#include <string>
#include <vector>

#include "soak/program_sessions.h"

namespace kornix::testing {

// A rule a catalogue breaks: its kind ("status words", "links", "count", "sizes", "index tree",
// "index reader", "index keys") and what was found, naming the file.
struct Problem {
  std::string kind;
  std::string text;
};

// The rules every catalogue of the current directory keeps, whatever its user typed:
// - its DAT, DA2 and DA3 files hold whole records;
// - every DAT status word is 0, 2 or 9;
// - the links of every entry in use or deleted point to records of the DAT file, and the entry written last
//   (control record 5) points to itself;
// - the control file's entry count is no more than the records, and covers every entry in use or deleted as
//   the placing of the next new entry reads it (from the count on over the entries in use: the count of a
//   visit of the new-entry form is only written when the form is left with Esc);
// - every index file there is a sound tree (the tree check the utility's check uses) and, at the end of the
//   run, reads the same in Perl's XBase::Index;
// - the indexes of a catalogue hold the keys of every entry in use, once they did and for as long as kornix
//   kept them, that is while the settings' index switch was on (a user who switches the indexes off and saves
//   entries has indexes that lack them until a rebuild).
// Read only: nothing is created or written.
class CatalogueWatch {
 public:
  // The catalogues as they are now: the indexes that hold every key count as in step.
  CatalogueWatch();

  void turnStarting(const ProgramTurn& turn);
  std::vector<Problem> turnEnded();
  // The rules once more, and every index read with the independent Perl reader.
  std::vector<Problem> finalCheck();

 private:
  std::vector<Problem> check(bool withPerl);

  std::map<std::string, bool> inStep_;  // by the catalogue's data file name
  bool indexesKept_ = false;            // by the turn that has just ended
};

}  // namespace kornix::testing
