#pragma once

#include <stdexcept>
#include <string>

namespace kornix::store {

// A file of a journal's name that is not put back, left as it is with nothing of the files it names changed:
// it is no journal, one of another version, one the user cannot trust (another user's, or one others may
// write), or one that is damaged or names or sizes what no change of these files journals. The files stay
// unopened until the user deals with it; the message says why and what to do.
class JournalRefused : public std::runtime_error {
 public:
  enum class Reason { NotAJournal, OtherVersion, OtherOwner, OthersMayWrite, Unreadable, Damaged, Unsafe };

  // `journal` as the user knows it (its plain name), `why` a clause beginning "it ...".
  JournalRefused(std::string journal, Reason reason, std::string why);

  const std::string& journal() const { return journal_; }
  Reason reason() const { return reason_; }
  // Why it was not put back: "it belongs to user 1001, not to you or to the owner of VIDEOS.DAT".
  const std::string& why() const { return why_; }
  // What the user can do about it, a sentence of its own.
  std::string whatToDo() const;

 private:
  std::string journal_;
  Reason reason_;
  std::string why_;
};

}  // namespace kornix::store
