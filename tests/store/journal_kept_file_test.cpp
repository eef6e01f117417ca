#include "store/journal_kept_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/journal_format.h"
#include "store/rollback_journal.h"
#include "support/file_bytes.h"

namespace kornix::store {
namespace {

using testing::fileBytes;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

const JournalledFiles Files{.files = {{"FILMS.DAT", 1 << 20, true, true}, {"FILMS01.NDX", 1 << 12, false}},
                            .ownerFile = "FILMS.DAT"};

ino_t inodeOf(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool isCleared(const std::string& journal) {
  return fileBytes(journal).substr(0, journal::HeaderSize) == std::string(journal::HeaderSize, '\0');
}

class KeptJournal : public ::testing::Test {
 protected:
  KeptJournal() { writeFileBytes(data_, "0123456789"); }

  // A change of the data file's first bytes to `bytes`, through the kept journal, finished or not.
  void change(const std::string& bytes, bool finish = true) {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files, kept_);
    journal.keepRange(data_, 0, bytes.size());
    journal.makeDurable();
    std::string now = fileBytes(data_);
    now.replace(0, bytes.size(), bytes);
    writeFileBytes(data_, now);
    if (finish) {
      EXPECT_FALSE(journal.finish().has_value());
    }
  }

  TemporaryDirectory directory_;
  std::string data_ = directory_.file("FILMS.DAT");
  std::string journal_ = directory_.file("FILMS.KXJ");
  KeptJournalFile kept_;
};

// One file serves every change: cleared when a change is done, taken up by the next, removed when let go.
TEST_F(KeptJournal, IsClearedByEachChangeTakenUpByTheNextAndRemovedWhenLetGo) {
  change("AB");
  ASSERT_TRUE(std::filesystem::exists(journal_));
  EXPECT_TRUE(isCleared(journal_));
  const ino_t first = inodeOf(journal_);
  change("CD");
  EXPECT_EQ(inodeOf(journal_), first);
  EXPECT_TRUE(isCleared(journal_));
  EXPECT_EQ(fileBytes(data_), "CD23456789");
  kept_.release();
  EXPECT_FALSE(std::filesystem::exists(journal_));
  change("EF");  // created afresh
  EXPECT_TRUE(std::filesystem::exists(journal_));
}

// A cleared journal left behind (its program killed between changes) holds no change: put-back removes it
// and puts nothing back.
TEST_F(KeptJournal, LeftBehindClearedIsRemovedWithNothingPutBack) {
  change("AB");
  EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::Nothing);
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(fileBytes(data_), "AB23456789");
  change("CD");  // the kept file is gone: the next change makes another
  EXPECT_TRUE(isCleared(journal_));
}

// A change cut off leaves its journal live, and letting the file go does not remove it: the next program puts
// the change back. One put back at once removes the journal, and the next change creates it again.
TEST_F(KeptJournal, OfAChangeCutOffStaysAndOfOnePutBackGoes) {
  change("AB", false);
  kept_.release();
  ASSERT_TRUE(std::filesystem::exists(journal_));
  EXPECT_FALSE(isCleared(journal_));
  EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(data_), "0123456789");

  {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files, kept_);
    journal.keepRange(data_, 0, 2);
    journal.makeDurable();
    writeFileBytes(data_, "XY23456789");
    journal.putBack();
  }
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(fileBytes(data_), "0123456789");
  change("CD");
  EXPECT_TRUE(isCleared(journal_));
}

// A name made for the cleared journal meanwhile (a directory of hard links) keeps the cleared header: the next
// change gets a journal of its own, so that no other name ever holds a later change.
TEST_F(KeptJournal, WithAnotherNameIsNotTakenUpAgain) {
  change("AB");
  const std::string other = directory_.file("OTHER.KXJ");
  std::filesystem::create_hard_link(journal_, other);
  change("CD", false);
  EXPECT_TRUE(isCleared(other));
  EXPECT_FALSE(isCleared(journal_));
  EXPECT_NE(inodeOf(journal_), inodeOf(other));
  EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(data_), "AB23456789");
}

// Something else put at the journal's name is neither taken up nor removed.
TEST_F(KeptJournal, ReplacedUnderItsNameIsNeitherTakenUpNorRemoved) {
  change("AB");
  std::filesystem::remove(journal_);
  writeFileBytes(journal_, "someone's file");
  EXPECT_THROW(RollbackJournal::begin(journal_, Files, kept_), platform::PlatformError);
  kept_.release();
  EXPECT_EQ(fileBytes(journal_), "someone's file");
}

// A file kept whole by renaming it aside is removed once the kept journal is cleared, as when a journal goes.
TEST_F(KeptJournal, RemovesTheOriginalsKeptAsideOnceCleared) {
  const JournalledFiles files{.files = {{"FILMS.DAT", 1 << 20, true, true}, {"FILMS01.NDX", 1 << 12, false, false,
                                                                            "FILMS01.NDX.kept"}},
                              .ownerFile = "FILMS.DAT"};
  const std::string index = directory_.file("FILMS01.NDX");
  writeFileBytes(index, "the old index");
  RollbackJournal journal = RollbackJournal::begin(journal_, files, kept_);
  const std::vector<std::string> keptAt = journal.keepOriginals(std::vector<std::string>{index});
  ASSERT_EQ(keptAt.size(), 1U);
  EXPECT_EQ(fileBytes(keptAt.front()), "the old index");
  writeFileBytes(index, "the new index");
  EXPECT_FALSE(journal.finish().has_value());
  EXPECT_TRUE(isCleared(journal_));
  EXPECT_FALSE(std::filesystem::exists(keptAt.front()));
  EXPECT_EQ(fileBytes(index), "the new index");
}

}  // namespace
}  // namespace kornix::store
