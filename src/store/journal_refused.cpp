/*
 * Puts the full message together once, at construction; the advice is picked from the stored
 * reason on request and is not part of what().
 */
#include "store/journal_refused.h"

#include <utility>

namespace kornix::store {

// The base is initialised before the members, so the message reads `journal` and `why` before they
// are moved from.
JournalRefused::JournalRefused(std::string journal, Reason reason, std::string why)
    : std::runtime_error(journal + ": the journal of an unfinished change was not played back: " + why +
                         ". Nothing was changed."),
      journal_(std::move(journal)),
      reason_(reason),
      why_(std::move(why)) {}

std::string JournalRefused::whatToDo() const {
  switch (reason_) {
    case Reason::NotAJournal:
      return "Move it out of the way, then start again.";
    case Reason::OtherVersion:
      return "Finish it with that version, or move it away to open the catalogue as it is.";
    case Reason::OtherOwner:
      return "If you trust it, make it yours (chown); otherwise remove it. Then start again.";
    case Reason::OthersMayWrite:
      return "If you trust it, make it yours alone (chmod go-w); otherwise remove it.";
    case Reason::Unreadable:
      return "Make it readable to you (chmod u+r), then start again.";
    // Both leave the switch for the advice after it, as would a value outside the enumerators.
    case Reason::Damaged:
    case Reason::Unsafe:
      break;
  }
  return "Put a copy of the catalogue back, or move the journal away to open it as it is.";
}

}  // namespace kornix::store
