#pragma once

#include <optional>
#include <string>

#include "catalog/catalog_names.h"
#include "platform/drive_map.h"
#include "platform/file_lock.h"

namespace kornix::catalog {

// How one program at a time holds a catalogue: by an advisory lock on its DAT file. A program holds at most one
// catalogue's lock, from the start-up pass that opens the catalogue until a later pass holds another one or the
// program ends, and hands it on to a program chained in its place (the utilities, and back), which adopts it.
// Programs that keep to this never write a catalogue that another one holds.
class CatalogLock {
 public:
  enum class Outcome {
    Held,      // this program holds the catalogue
    InUse,     // another program holds it; nothing has changed
    Unlocked,  // its DAT file cannot be opened or locked: nothing has changed, and nothing is held
    Missing,   // asked not to create it, its DAT file is not there: nothing has changed, and nothing is held
  };

  // Holds the catalogue that `names` names: keeps the lock held (or handed on by the program that chained to
  // this one) when it is that catalogue's, otherwise takes that catalogue's lock and lets the one held before
  // go. The DAT file is created empty when missing, as opening the catalogue would. A DAT file that cannot be
  // opened (no such drive, a bad name, no right to create it) is no failure here: opening the catalogue fails
  // on it in its place and reports why. On a file system without locks the catalogue stays open to all.
  // With WhenMissing::Refuse a missing DAT file is not created: Missing.
  using WhenMissing = platform::FileLock::WhenMissing;
  Outcome hold(const CatalogNames& names, const platform::DriveMap& drives,
               WhenMissing whenMissing = WhenMissing::Create);

  // The descriptor of the lock that the program which chained to this one handed on (see `descriptor`): held
  // from now on as it is, adopted by `hold` when it is the lock of the catalogue asked for, let go when `hold`
  // takes another catalogue's.
  void inherit(int descriptor);

  // Lets the catalogue go.
  void release() { held_.reset(); }

  // The descriptor to hand on to a chained program: open, locked, and to be inherited by it. Nothing when no
  // catalogue is held.
  std::optional<int> descriptor() const;

 private:
  std::optional<platform::FileLock> held_;
};

// Who holds the catalogue, for the user: "kornix (process 4242)", or "another program" when the system does
// not say.
std::string catalogHolder(const CatalogNames& names, const platform::DriveMap& drives);

}  // namespace kornix::catalog
