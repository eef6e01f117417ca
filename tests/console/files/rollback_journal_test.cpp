#include "console/rollback_journal.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/files/temporary_directory.h"
#include "support/raised_code.h"

namespace kornix::console {
namespace {

using kornix::testing::raisedCode;
using testing::fileBytes;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Overwrites `text` at `offset` of the file, as a change covered by the journal does.
void overwrite(const std::string& path, std::size_t offset, std::string_view text) {
  std::string bytes = fileBytes(path);
  if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size(), '\0');
  bytes.replace(offset, text.size(), text);
  writeFileBytes(path, bytes);
}

class RollbackJournalTest : public ::testing::Test {
 protected:
  RollbackJournalTest() {
    writeFileBytes(data_, "0123456789");
    writeFileBytes(index_, "abcdefghijklmnop");
  }

  // A change of both files, journaled as a save journals it: sizes and old bytes kept, made durable, then
  // the data file's record 2 rewritten, a record appended, and the index changed at its end and grown.
  RollbackJournal journaledChange() {
    RollbackJournal journal = RollbackJournal::begin(journal_);
    journal.keepRange(data_, 5, 5);
    journal.keepRange(data_, 10, 5);
    journal.keepSize(index_, 16);
    journal.keepBytes(index_, 12, bytesOf("mnopQRST"));  // what lies past the old end is not kept
    journal.makeDurable();
    overwrite(data_, 5, "FGHIJKLMNO");
    overwrite(index_, 12, "MNOPQRSTUVWX");
    return journal;
  }

  TemporaryDirectory directory_;
  std::string data_ = directory_.file("FILMS.DAT");
  std::string index_ = directory_.file("FILMS01.NDX");
  std::string journal_ = directory_.file("FILMS.KXJ");
};

TEST_F(RollbackJournalTest, PlayingBackPutsEveryFileBackAndRemovesTheJournal) {
  journaledChange();  // dropped without finish(): the change was cut off
  ASSERT_TRUE(std::filesystem::exists(journal_));
  EXPECT_TRUE(RollbackJournal::playBack(journal_));
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_FALSE(RollbackJournal::playBack(journal_));
}

TEST_F(RollbackJournalTest, FinishedChangeStays) {
  journaledChange().finish();
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(fileBytes(data_), "01234FGHIJKLMNO");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklMNOPQRSTUVWX");
}

TEST_F(RollbackJournalTest, RolledBackChangeGoes) {
  journaledChange().rollBack();
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
}

TEST_F(RollbackJournalTest, ThePlaceKeptFirstIsTheOneThatCounts) {
  RollbackJournal journal = RollbackJournal::begin(journal_);
  journal.keepRange(data_, 0, 4);
  journal.makeDurable();
  overwrite(data_, 0, "ABCD");
  journal.keepRange(data_, 0, 4);  // the second change of the same place keeps what the first wrote
  journal.keepSize(data_, 10);
  journal.makeDurable();
  overwrite(data_, 0, "WXYZ");
  journal.rollBack();
  EXPECT_EQ(fileBytes(data_), "0123456789");
}

TEST_F(RollbackJournalTest, WholeFileIsWrittenBackWhole) {
  RollbackJournal journal = RollbackJournal::begin(journal_);
  journal.keepWholeFile(index_);
  journal.keepWholeFile(directory_.file("FILMS02.NDX"));  // missing: made by the change, cut back to nothing
  journal.makeDurable();
  writeFileBytes(index_, "a different index, longer than before");
  writeFileBytes(directory_.file("FILMS02.NDX"), "new");
  journal.rollBack();
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
  EXPECT_EQ(fileBytes(directory_.file("FILMS02.NDX")), "");
}

// A power cut keeps what the last makeDurable() flushed and may lose any of what followed: the journal cut at
// every length puts back all that it holds whole and nothing of a record cut short.
TEST_F(RollbackJournalTest, JournalCutShortPutsBackTheRecordsItHoldsWhole) {
  RollbackJournal journal = RollbackJournal::begin(journal_);
  journal.keepRange(data_, 0, 2);
  journal.makeDurable();
  const auto afterFirst = std::filesystem::file_size(journal_);
  journal.keepRange(index_, 0, 2);
  const std::string whole = fileBytes(journal_);
  overwrite(data_, 0, "AB");
  overwrite(index_, 0, "XY");
  const std::string changedIndex = fileBytes(index_);

  for (std::size_t length = afterFirst; length <= whole.size(); ++length) {
    writeFileBytes(journal_, whole.substr(0, length));
    overwrite(data_, 0, "AB");
    overwrite(index_, 0, "XY");
    ASSERT_TRUE(RollbackJournal::playBack(journal_)) << length;
    EXPECT_EQ(fileBytes(data_), "0123456789") << length;
    EXPECT_EQ(fileBytes(index_), length == whole.size() ? "abcdefghijklmnop" : changedIndex) << length;
  }
}

// A damaged byte anywhere in a record ends the journal before it.
TEST_F(RollbackJournalTest, DamagedRecordEndsTheJournal) {
  RollbackJournal journal = RollbackJournal::begin(journal_);
  journal.keepRange(data_, 0, 2);
  journal.makeDurable();
  const auto afterFirst = std::filesystem::file_size(journal_);
  journal.keepRange(index_, 0, 2);
  const std::string whole = fileBytes(journal_);
  for (std::size_t at = afterFirst; at < whole.size(); ++at) {
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
    writeFileBytes(journal_, damaged);
    overwrite(data_, 0, "AB");
    overwrite(index_, 0, "XY");
    ASSERT_TRUE(RollbackJournal::playBack(journal_)) << at;
    EXPECT_EQ(fileBytes(data_), "0123456789") << at;
    EXPECT_EQ(fileBytes(index_), "XYcdefghijklmnop") << at;
  }
}

// A play-back cut off half way (the data file put back, the index not yet) is played back again whole.
TEST_F(RollbackJournalTest, PlayBackCutOffHalfWayIsPlayedBackAgain) {
  journaledChange();
  const std::string journalBytes = fileBytes(journal_);
  const std::string changedIndex = fileBytes(index_);
  ASSERT_TRUE(RollbackJournal::playBack(journal_));
  writeFileBytes(index_, changedIndex);
  writeFileBytes(journal_, journalBytes);
  ASSERT_TRUE(RollbackJournal::playBack(journal_));
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
}

TEST_F(RollbackJournalTest, JournalOfAnEmptyStartPutsNothingBack) {
  for (const std::string bytes : {"", "KORN"}) {
    writeFileBytes(journal_, bytes);
    EXPECT_TRUE(RollbackJournal::playBack(journal_));
    EXPECT_FALSE(std::filesystem::exists(journal_));
    EXPECT_EQ(fileBytes(data_), "0123456789");
  }
}

TEST_F(RollbackJournalTest, LeftoverOrLinkAtTheNameIsNeverOverwrittenNorFollowed) {
  const std::string target = directory_.file("target");
  writeFileBytes(target, "someone's file");
  std::filesystem::create_symlink(target, journal_);
  EXPECT_EQ(raisedCode([&] { RollbackJournal::begin(journal_); }), errorcode::PathFileAccess);
  EXPECT_NE(raisedCode([&] { RollbackJournal::playBack(journal_); }), 0);
  EXPECT_EQ(fileBytes(target), "someone's file");
  EXPECT_TRUE(std::filesystem::is_symlink(journal_));

  std::filesystem::remove(journal_);
  journaledChange();
  EXPECT_EQ(raisedCode([&] { RollbackJournal::begin(journal_); }), errorcode::PathFileAccess);
  EXPECT_TRUE(RollbackJournal::playBack(journal_));  // the leftover still puts the files back
  EXPECT_EQ(fileBytes(data_), "0123456789");
}

TEST_F(RollbackJournalTest, FilesMovedWithTheirJournalArePutBackWhereTheyNowAre) {
  journaledChange();
  TemporaryDirectory moved;
  for (const char* name : {"FILMS.DAT", "FILMS01.NDX", "FILMS.KXJ"}) {
    std::filesystem::rename(directory_.file(name), moved.file(name));
  }
  EXPECT_TRUE(RollbackJournal::playBack(moved.file("FILMS.KXJ")));
  EXPECT_EQ(fileBytes(moved.file("FILMS.DAT")), "0123456789");
  EXPECT_EQ(fileBytes(moved.file("FILMS01.NDX")), "abcdefghijklmnop");
}

// A change whose first write was refused (a write-protected file) is undone without writing to the file.
TEST_F(RollbackJournalTest, FilesTheChangeNeverReachedAreOnlyRead) {
  RollbackJournal journal = RollbackJournal::begin(journal_);
  journal.keepRange(data_, 0, 4);
  journal.makeDurable();
  std::filesystem::permissions(data_, std::filesystem::perms::owner_read);
  const auto modified = std::filesystem::last_write_time(data_);
  journal.rollBack();
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(std::filesystem::last_write_time(data_), modified);
}

TEST_F(RollbackJournalTest, BytesBeforeTheirSizeAreRefused) {
  RollbackJournal journal = RollbackJournal::begin(journal_);
  EXPECT_THROW(journal.keepBytes(data_, 0, bytesOf("01")), std::logic_error);
}

}  // namespace
}  // namespace kornix::console
