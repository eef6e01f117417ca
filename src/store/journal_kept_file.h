#pragma once

#include <string>

#include "store/journal_io.h"

namespace kornix::store {

class RollbackJournal;

// A journal's file kept between the changes of one program, so that a change neither creates nor removes it
// and needs no flush of its directory: created (O_EXCL|O_NOFOLLOW) and its name made durable by the first
// change, cleared by each change that finishes and taken up again by the next, and removed when the program
// lets its files go. `RollbackJournal::begin` with a kept file uses it; a change that is put back removes the
// journal as ever, and the next one creates it afresh. A cleared journal left behind (the program killed) is
// removed by the next put-back, and nothing is put back from it.
class KeptJournalFile {
 public:
  KeptJournalFile() = default;
  KeptJournalFile(const KeptJournalFile&) = delete;
  KeptJournalFile& operator=(const KeptJournalFile&) = delete;
  ~KeptJournalFile() { release(); }

  // Removes the journal when it is cleared and its name still names it; a journal left by a change under way
  // or cut off stays for put-back. A failure leaves a cleared journal behind, which is harmless.
  void release() noexcept;

 private:
  friend class RollbackJournal;

  // Whether the file kept is the cleared journal at `path`, of this name only, to be taken up by a change.
  bool isCleared(const std::string& path) const;

  journal::FileDescriptor fd_;
  std::string path_;
  bool nameDurable_ = false;  // the directory has been flushed since the file was created
  bool cleared_ = false;      // no change under way nor cut off: its header's fixed part is zero
};

}  // namespace kornix::store
