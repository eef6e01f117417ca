#include "store/rollback_journal.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/hand_made_journal.h"
#include "store/journal_refused.h"
#include "support/file_bytes.h"
#include "support/raised_code.h"

namespace kornix::store {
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

const JournalledFiles Files{.files = {{"FILMS.DAT", 1 << 20, true, true},
                                      {"FILMS01.NDX", 1 << 12, false},
                                      {"FILMS02.NDX", 1 << 12, false}},
                            .ownerFile = "FILMS.DAT"};

class RollbackJournalTest : public ::testing::Test {
 protected:
  RollbackJournalTest() {
    writeFileBytes(data_, "0123456789");
    writeFileBytes(index_, "abcdefghijklmnop");
  }

  RollbackJournal::Found putBackLeftover() { return RollbackJournal::putBackLeftover(journal_, Files).found; }

  // A change of both files, journaled as a save journals it: sizes and old bytes kept, made durable, then
  // the data file's record 2 rewritten, a record appended, and the index changed at its end and grown.
  RollbackJournal journaledChange() {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files);
    journal.keepRange(data_, 5, 5);
    journal.keepRange(data_, 10, 5);
    journal.keepSize(index_, 16);
    journal.keepBytes(index_, 12, bytesOf("mnopQRST"));  // what lies past the old end is not kept
    journal.makeDurable();
    overwrite(data_, 5, "FGHIJKLMNO");
    overwrite(index_, 12, "MNOPQRSTUVWX");
    return journal;
  }

  // A change whose first group (the data file) is durable and whose second (the index) was kept but never
  // made durable: answers the journal's bytes and the length of its durable part.
  std::pair<std::string, std::size_t> changeWithATornTail() {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files);
    journal.keepRange(data_, 0, 2);
    journal.makeDurable();
    const auto durable = static_cast<std::size_t>(std::filesystem::file_size(journal_));
    journal.keepRange(index_, 0, 2);
    overwrite(data_, 0, "AB");
    return {fileBytes(journal_), durable};
  }

  TemporaryDirectory directory_;
  std::string data_ = directory_.file("FILMS.DAT");
  std::string index_ = directory_.file("FILMS01.NDX");
  std::string journal_ = directory_.file("FILMS.KXJ");
};

TEST_F(RollbackJournalTest, PlayingBackPutsEveryFileBackAndRemovesTheJournal) {
  journaledChange();  // dropped without finish(): the change was cut off
  ASSERT_TRUE(std::filesystem::exists(journal_));
  EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::Nothing);
}

TEST_F(RollbackJournalTest, FinishedChangeStays) {
  EXPECT_FALSE(journaledChange().finish().has_value());
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(fileBytes(data_), "01234FGHIJKLMNO");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklMNOPQRSTUVWX");
}

TEST_F(RollbackJournalTest, RolledBackChangeGoes) {
  journaledChange().putBack();
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
}

TEST_F(RollbackJournalTest, ThePlaceKeptFirstIsTheOneThatCounts) {
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  journal.keepRange(data_, 0, 4);
  journal.makeDurable();
  overwrite(data_, 0, "ABCD");
  journal.keepRange(data_, 0, 4);  // the second change of the same place keeps what the first wrote
  journal.keepSize(data_, 10);
  journal.makeDurable();
  overwrite(data_, 0, "WXYZ");
  journal.putBack();
  EXPECT_EQ(fileBytes(data_), "0123456789");
}

TEST_F(RollbackJournalTest, WholeFileIsWrittenBackWhole) {
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  journal.keepWholeFile(index_);
  journal.keepWholeFile(directory_.file("FILMS02.NDX"));  // missing: made by the change, cut back to nothing
  journal.makeDurable();
  writeFileBytes(index_, "a different index, longer than before");
  writeFileBytes(directory_.file("FILMS02.NDX"), "new");
  journal.putBack();
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
  EXPECT_EQ(fileBytes(directory_.file("FILMS02.NDX")), "");
}

// A file the change creates is kept as absent before it is made: putting the change back, in the program or by
// the next one, removes it; a finished change keeps it.
TEST_F(RollbackJournalTest, FileKeptAsAbsentIsRemovedByPuttingTheChangeBack) {
  enum class Ending { RollBack, PutBack, Finish };
  const struct {
    const char* name;
    bool created;  // the change got as far as making the file
    Ending ending;
    bool remains;
  } cases[] = {
      {"rolled back", true, Ending::RollBack, false},
      {"played back", true, Ending::PutBack, false},
      {"cut off before making it", false, Ending::PutBack, false},
      {"finished", true, Ending::Finish, true},
  };
  const std::string created = directory_.file("FILMS02.NDX");
  for (const auto& test : cases) {
    std::filesystem::remove(created);
    RollbackJournal journal = RollbackJournal::begin(journal_, Files);
    ASSERT_TRUE(journal.keepAbsent(created)) << test.name;
    EXPECT_FALSE(journal.keepAbsent(created)) << test.name << ": kept already";
    EXPECT_FALSE(journal.keepAbsent(index_)) << test.name << ": there, kept by its size and bytes instead";
    journal.keepWholeFile(created);
    journal.keepRange(index_, 0, 4);
    journal.makeDurable();
    if (test.created) writeFileBytes(created, "made by the change");
    overwrite(index_, 0, "ABCD");
    switch (test.ending) {
      case Ending::RollBack:
        journal.putBack();
        break;
      case Ending::PutBack:
        journal = RollbackJournal();  // dropped: the change was cut off
        EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack) << test.name;
        break;
      case Ending::Finish:
        EXPECT_FALSE(journal.finish().has_value()) << test.name;
        break;
    }
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(created)), test.remains) << test.name;
    EXPECT_EQ(fileBytes(index_), test.ending == Ending::Finish ? "ABCDefghijklmnop" : "abcdefghijklmnop") << test.name;
    EXPECT_FALSE(std::filesystem::exists(journal_)) << test.name;
    writeFileBytes(index_, "abcdefghijklmnop");
  }
}

TEST_F(RollbackJournalTest, TheFileTheLockIsOnIsNeverKeptAsAbsent) {
  std::filesystem::remove(data_);
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  EXPECT_THROW(static_cast<void>(journal.keepAbsent(data_)), std::logic_error);
}

// An absent record behind the count was kept for a file never made: cut anywhere, it removes nothing.
TEST_F(RollbackJournalTest, AbsentRecordInATornTailIsNotPlayedBack) {
  const std::string created = directory_.file("FILMS02.NDX");
  std::string whole;
  std::size_t durable = 0;
  {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files);
    journal.keepRange(data_, 0, 2);
    journal.makeDurable();
    durable = static_cast<std::size_t>(std::filesystem::file_size(journal_));
    ASSERT_TRUE(journal.keepAbsent(created));
    whole = fileBytes(journal_);
  }
  ASSERT_GT(whole.size(), durable);
  for (std::size_t length = durable; length <= whole.size(); ++length) {
    writeFileBytes(created, "another program's");
    writeFileBytes(journal_, whole.substr(0, length));
    EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack) << length;
    EXPECT_EQ(fileBytes(created), "another program's") << length;
  }
}

// A power cut keeps what the count of the last makeDurable() covers: what lies behind it, cut anywhere, is
// not put back. A journal shorter than its count is damaged: nothing is written and it stays.
TEST_F(RollbackJournalTest, JournalCutAnywhereIsPlayedBackToItsCountOrRefusedWithNothingWritten) {
  const auto [whole, durable] = changeWithATornTail();
  overwrite(index_, 0, "XY");
  for (std::size_t length = journal::HeaderSize; length <= whole.size(); ++length) {
    writeFileBytes(journal_, whole.substr(0, length));
    overwrite(data_, 0, "AB");
    if (length < durable) {
      EXPECT_THROW(putBackLeftover(), JournalRefused) << length;
      EXPECT_EQ(fileBytes(data_), "AB23456789") << length;
      EXPECT_EQ(fileBytes(journal_), whole.substr(0, length)) << length;
    } else {
      EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack) << length;
      EXPECT_EQ(fileBytes(data_), "0123456789") << length;
    }
    EXPECT_EQ(fileBytes(index_), "XYcdefghijklmnop") << length;  // kept behind the count: never put back
  }
}

// One damaged byte anywhere in what the count covers stops put-back before anything is written, once the change
// has written: its header, the summary of its first records, or the bytes they keep. Damage behind it is no part
// of the journal.
TEST_F(RollbackJournalTest, DamageBeforeTheTailStopsPlayBackWithNothingWritten) {
  const auto [whole, durable] = changeWithATornTail();
  journal::Header header;
  ASSERT_EQ(journal::classifyHeader(bytesOf(whole), header), journal::HeaderKind::Journal);
  // Record 1 keeps the data file's size, record 2 its first two bytes, which lie behind the summary.
  ASSERT_EQ(header.summary.size(), 2u);
  ASSERT_EQ(header.recordsAt + 2, durable);
  // From behind the mark and version, which say whether it is a journal of this format at all.
  for (std::size_t at = journal::Mark.size() + 1; at < whole.size(); ++at) {
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    writeFileBytes(journal_, damaged);
    overwrite(data_, 0, "AB");
    if (at < durable) {
      try {
        putBackLeftover();
        ADD_FAILURE() << "played back, damaged at " << at;
      } catch (const JournalRefused& refused) {
        EXPECT_EQ(refused.reason(), JournalRefused::Reason::Damaged) << at;
        EXPECT_EQ(refused.why(), at < header.recordsAt ? "its header is damaged" : "it is damaged in record 2 of 2")
            << at;
      }
      EXPECT_EQ(fileBytes(data_), "AB23456789") << at;
      EXPECT_EQ(fileBytes(journal_), damaged) << at;
    } else {
      EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack) << at;
      EXPECT_EQ(fileBytes(data_), "0123456789") << at;
    }
  }
}

// The first makeDurable() writes the header, the summary of the records and the bytes they keep in one write and
// makes them durable by one flush, before the change writes anything. A power cut during that flush may keep the
// header without the rest, or with bytes of another time: with every file still as the summary has it, such a
// journal is removed and nothing is put back, nor told; once a file was written it is refused as damaged (see
// JournalCutAnywhere... and DamageBeforeTheTail...).
TEST_F(RollbackJournalTest, TornFirstFlushWithTheFilesUntouchedIsRemovedWithNothingPutBack) {
  std::string whole;
  {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files);
    journal.keepRange(data_, 5, 5);
    journal.keepSize(index_, 16);
    journal.keepBytes(index_, 12, bytesOf("mnop"));
    ASSERT_TRUE(journal.keepAbsent(directory_.file("FILMS02.NDX")));
    journal.makeDurable();
    whole = fileBytes(journal_);
  }
  journal::Header header;
  ASSERT_EQ(journal::classifyHeader(bytesOf(whole), header), journal::HeaderKind::Journal);
  ASSERT_TRUE(header.writtenWithRecords);
  ASSERT_EQ(header.summary.size(), 5u);
  ASSERT_EQ(whole.size(), header.recordsAt + 9);  // the bytes kept of both files, behind the summary
  std::vector<std::string> torn;
  for (std::size_t length = header.recordsAt; length < whole.size(); ++length) torn.push_back(whole.substr(0, length));
  for (std::size_t at = header.recordsAt; at < whole.size(); ++at) {
    std::string lost = whole;
    lost[at] = '\0';  // a block of the write never reached the disk
    if (lost != whole) torn.push_back(lost);
    lost[at] = static_cast<char>(whole[at] ^ 0x10);  // or held what it held before
    torn.push_back(lost);
  }
  for (const std::string& bytes : torn) {
    writeFileBytes(journal_, bytes);
    EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::Nothing) << bytes.size();
    EXPECT_FALSE(std::filesystem::exists(journal_));
    EXPECT_EQ(fileBytes(data_), "0123456789");
    EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
  }
  // Any file no longer as the summary has it: the journal was durable, and the change had begun.
  const std::vector<std::function<void()>> writes{
      [&] { overwrite(data_, 9, "X"); },
      [&] { overwrite(data_, 10, "Y"); },
      [&] { overwrite(index_, 12, "M"); },
      [&] { writeFileBytes(directory_.file("FILMS02.NDX"), ""); },
  };
  for (std::size_t n = 0; n < writes.size(); ++n) {
    writes[n]();
    const std::string changedData = fileBytes(data_);
    const std::string changedIndex = fileBytes(index_);
    writeFileBytes(journal_, torn.front());
    EXPECT_THROW(putBackLeftover(), JournalRefused) << n;
    EXPECT_EQ(fileBytes(journal_), torn.front()) << n;
    EXPECT_EQ(fileBytes(data_), changedData) << n;
    EXPECT_EQ(fileBytes(index_), changedIndex) << n;
    writeFileBytes(data_, "0123456789");
    writeFileBytes(index_, "abcdefghijklmnop");
    std::filesystem::remove(directory_.file("FILMS02.NDX"));
  }
}

// A change that keeps more than a summary holds makes its records durable before a header counts them, as a
// further group of writes does: then any record that does not check out is damage, whatever the files hold.
TEST_F(RollbackJournalTest, ChangeTooLargeForASummaryCountsOnlyRecordsAlreadyDurable) {
  writeFileBytes(index_, std::string(4000, 'i'));
  std::string whole;
  {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files);
    for (std::uint64_t page = 0; page < 40; ++page) journal.keepRange(index_, page * 100, 10);
    journal.makeDurable();
    whole = fileBytes(journal_);
  }
  journal::Header header;
  ASSERT_EQ(journal::classifyHeader(bytesOf(whole), header), journal::HeaderKind::Journal);
  EXPECT_FALSE(header.writtenWithRecords);
  EXPECT_TRUE(header.summary.empty());
  EXPECT_EQ(header.records, 41u);
  writeFileBytes(journal_, whole.substr(0, whole.size() - 1));
  EXPECT_THROW(putBackLeftover(), JournalRefused);
  EXPECT_TRUE(std::filesystem::exists(journal_));
  writeFileBytes(journal_, whole);
  EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(index_), std::string(4000, 'i'));
}

// A put-back cut off half way (the data file put back, the index not yet) is put back again whole.
TEST_F(RollbackJournalTest, PlayBackCutOffHalfWayIsPlayedBackAgain) {
  journaledChange();
  const std::string journalBytes = fileBytes(journal_);
  const std::string changedIndex = fileBytes(index_);
  ASSERT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack);
  writeFileBytes(index_, changedIndex);
  writeFileBytes(journal_, journalBytes);
  ASSERT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
}

// Until its first makeDurable() a journal's header is not written: cut off then, nothing was changed yet, and
// nothing is put back nor told.
TEST_F(RollbackJournalTest, JournalNeverMadeDurableIsRemovedWithNothingPutBack) {
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  journal.keepRange(data_, 0, 4);
  const std::string unflushed = fileBytes(journal_);
  for (const std::string& bytes : {std::string(), unflushed, unflushed.substr(0, journal::HeaderSize + 3)}) {
    writeFileBytes(journal_, bytes);
    overwrite(data_, 0, "WXYZ");
    EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::Nothing);
    EXPECT_FALSE(std::filesystem::exists(journal_));
    EXPECT_EQ(fileBytes(data_), "WXYZ456789");
  }
}

TEST_F(RollbackJournalTest, LeftoverOrLinkAtTheNameIsNeverOverwrittenNorFollowed) {
  const std::string target = directory_.file("target");
  writeFileBytes(target, "someone's file");
  std::filesystem::create_symlink(target, journal_);
  EXPECT_EQ(raisedCode([&] { RollbackJournal::begin(journal_, Files); }), platform::errorcode::PathFileAccess);
  EXPECT_THROW(putBackLeftover(), JournalRefused);
  EXPECT_EQ(fileBytes(target), "someone's file");
  EXPECT_TRUE(std::filesystem::is_symlink(journal_));

  std::filesystem::remove(journal_);
  journaledChange();
  EXPECT_EQ(raisedCode([&] { RollbackJournal::begin(journal_, Files); }), platform::errorcode::PathFileAccess);
  EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack);  // the leftover still puts the files back
  EXPECT_EQ(fileBytes(data_), "0123456789");
}

// Put-back never follows a link, so no change begins on a file of the set that is one, even the user's own
// (in any letter case): nothing is created, the link's target keeps its bytes.
TEST_F(RollbackJournalTest, NoChangeBeginsOnAFileOfTheSetThatIsALink) {
  const std::string elsewhere = directory_.file("elsewhere");
  writeFileBytes(elsewhere, "the user's own file");
  std::filesystem::create_symlink(elsewhere, directory_.file("films02.ndx"));
  EXPECT_EQ(raisedCode([&] { RollbackJournal::begin(journal_, Files); }), platform::errorcode::PathFileAccess);
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(fileBytes(elsewhere), "the user's own file");
}

TEST_F(RollbackJournalTest, FilesMovedWithTheirJournalArePutBackWhereTheyNowAre) {
  journaledChange();
  TemporaryDirectory moved;
  for (const char* name : {"FILMS.DAT", "FILMS01.NDX", "FILMS.KXJ"}) {
    std::filesystem::rename(directory_.file(name), moved.file(name));
  }
  EXPECT_EQ(RollbackJournal::putBackLeftover(moved.file("FILMS.KXJ"), Files).found, RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(moved.file("FILMS.DAT")), "0123456789");
  EXPECT_EQ(fileBytes(moved.file("FILMS01.NDX")), "abcdefghijklmnop");
}

// A change whose first write was refused (a write-protected file) is undone without writing to the file.
TEST_F(RollbackJournalTest, FilesTheChangeNeverReachedAreOnlyRead) {
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  journal.keepRange(data_, 0, 4);
  journal.makeDurable();
  std::filesystem::permissions(data_, std::filesystem::perms::owner_read);
  const auto modified = std::filesystem::last_write_time(data_);
  journal.putBack();
  EXPECT_FALSE(std::filesystem::exists(journal_));
  EXPECT_EQ(std::filesystem::last_write_time(data_), modified);
}

// The journal names only the files of its set, of its own directory, within their kinds' sizes.
TEST_F(RollbackJournalTest, WhatTheJournalMayNotNameIsRefusedBeforeAnythingIsKept) {
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  TemporaryDirectory elsewhere;
  writeFileBytes(elsewhere.file("FILMS.DAT"), "0123");
  EXPECT_THROW(journal.keepBytes(data_, 0, bytesOf("01")), std::logic_error);  // before its size
  EXPECT_THROW(journal.keepRange(directory_.file("NOTES.TXT"), 0, 1), std::logic_error);
  EXPECT_THROW(journal.keepRange(elsewhere.file("FILMS.DAT"), 0, 1), std::logic_error);
  writeFileBytes(index_, std::string(8192, 'i'));
  EXPECT_EQ(raisedCode([&] { journal.keepWholeFile(index_); }), platform::errorcode::PathFileAccess);
  EXPECT_EQ(std::filesystem::file_size(journal_), 0u);
}

// The journal of a change that has other names (hard links made while it was there) is marked ended before
// its name goes, whether the change finished or was put back: no other name of it is ever applied.
TEST_F(RollbackJournalTest, JournalWithAnotherNameIsMarkedEndedAsItGoes) {
  for (const bool finished : {true, false}) {
    const std::string other = directory_.file(finished ? "FINISHED.KXJ" : "PLAYED.KXJ");
    RollbackJournal journal = journaledChange();
    std::filesystem::create_hard_link(journal_, other);
    if (finished) {
      EXPECT_FALSE(journal.finish().has_value());
    } else {
      journal = RollbackJournal{};
      EXPECT_EQ(putBackLeftover(), RollbackJournal::Found::PutBack);
    }
    journal::Header header;
    const std::string bytes = fileBytes(other);
    ASSERT_EQ(journal::classifyHeader(bytesOf(bytes), header), journal::HeaderKind::Journal);
    EXPECT_EQ(header.state, journal::State::Ended) << other;
  }
}

}  // namespace
}  // namespace kornix::store
