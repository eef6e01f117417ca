#pragma once

#include "state/program_state.h"

namespace kornix::form {

enum class SaveOutcome {
  Saved,        // the records written and the index keys brought in step
  IndexFailed,  // the records written, but an index could not take a key: the program starts over
  Refused,      // the entry number is none the catalogue has or may take: nothing written, the program starts over
};

// Whether a save brings the index keys in step.
enum class IndexUpkeep {
  AsSwitched,  // unless `IndexSwitch` is 0
  Update,      // whatever `IndexSwitch` says: the caller knows the indexes are usable
  Skip,        // whatever `IndexSwitch` says: the caller knows the indexes are not to be touched
};

// F5: saves the entry on the form as entry `EntryNumber` in the files of the level, with status `InUse`. In
// `NewEntry` the entry is chained behind the entry written last; in every other mode it is the record read at
// the last load, links and reserved bytes kept; a new entry is counted (control records 1 and 5). Then, as
// `upkeep` says, the old keys are removed (for an entry that existed before) and the saved ones added. In
// `NewEntry` and `EditEntry` `EntryNumber` then moves on by one. The form is empty afterwards. All of it is one
// change of the catalogue (store::CatalogChange): when the user is told anything after the records are
// written, everything the save changed is on disk, and a save cut off before is undone whole. What follows a
// save is the caller's. An entry number that is none of the catalogue's (beyond both the data file and the entry
// count, or beyond the highest entry number: what a damaged index can name) is refused with a message.
SaveOutcome saveEntry(state::ProgramState& state, IndexUpkeep upkeep = IndexUpkeep::AsSwitched);

}  // namespace kornix::form
