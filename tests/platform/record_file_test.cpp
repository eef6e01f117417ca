#include "platform/record_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "store/rollback_journal.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/raised_code.h"
#include "support/sparse_file.h"

namespace kornix::platform {
namespace {

using testing::fileBytes;
using kornix::testing::raisedCode;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

Record recordOf(std::size_t length, std::string_view text) {
  Record record(length);
  record.setText(0, length, text);
  return record;
}

Record zeros(std::size_t length) { return Record(length); }

class RecordFileTest : public ::testing::Test {
 protected:
  TemporaryDirectory directory_;
  std::string path_ = directory_.file("FILMS.DAT");
};

TEST_F(RecordFileTest, IsCreatedWhenMissingAndReadsZerosThroughout) {
  RecordFile file = RecordFile::open(path_, 10);
  EXPECT_TRUE(std::filesystem::exists(path_));
  EXPECT_EQ(file.recordCount(), 0u);
  EXPECT_EQ(file.read(1), zeros(10));
  EXPECT_EQ(file.read(100000), zeros(10));
  EXPECT_EQ(std::filesystem::file_size(path_), 0u) << "reading does not extend the file";
}

TEST_F(RecordFileTest, WritesEachRecordAtItsOffsetAndExtendsTheFile) {
  {
    RecordFile file = RecordFile::open(path_, 4);
    file.write(3, recordOf(4, "CCCC"));
    file.write(1, recordOf(4, "A"));
    EXPECT_EQ(file.recordCount(), 3u);
    file.sync();
    file.close();
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_EQ(fileBytes(path_), std::string("A   \0\0\0\0CCCC", 12));

  RecordFile reopened = RecordFile::open(path_, 4);
  EXPECT_EQ(reopened.recordCount(), 3u);
  EXPECT_EQ(reopened.read(1), recordOf(4, "A"));
  EXPECT_EQ(reopened.read(2), zeros(4));
  EXPECT_EQ(reopened.read(3), recordOf(4, "CCCC"));
  EXPECT_EQ(reopened.read(4), zeros(4));
}

TEST_F(RecordFileTest, ReadsAPartlyPresentLastRecordWithZerosAfterItsBytes) {
  writeFileBytes(path_, "0123456789ABCDE");
  RecordFile file = RecordFile::open(path_, 10);
  EXPECT_EQ(file.recordCount(), 2u);
  Record expected(10);
  expected.setText(0, 5, "ABCDE");
  std::fill(expected.bytes().begin() + 5, expected.bytes().end(), 0);
  EXPECT_EQ(file.read(2), expected);
}

// A scan reads ahead; a record written afterwards must read back as written, whichever way the scan runs.
TEST_F(RecordFileTest, ReadsBackWhatWasWrittenDuringAScanInEitherDirection) {
  RecordFile file = RecordFile::open(path_, 8);
  for (std::uint32_t n = 1; n <= 20000; ++n) file.write(n, recordOf(8, std::to_string(n)));

  for (std::uint32_t n = 1; n <= 100; ++n) ASSERT_EQ(file.read(n), recordOf(8, std::to_string(n)));
  file.write(101, recordOf(8, "FORWARD"));
  file.write(30000, recordOf(8, "BEYOND"));
  EXPECT_EQ(file.read(101), recordOf(8, "FORWARD"));
  EXPECT_EQ(file.read(102), recordOf(8, "102"));

  for (std::uint32_t n = 15000; n >= 14900; --n) ASSERT_EQ(file.read(n), recordOf(8, std::to_string(n)));
  file.write(14899, recordOf(8, "BACKWARD"));
  EXPECT_EQ(file.read(14899), recordOf(8, "BACKWARD"));
  EXPECT_EQ(file.read(30000), recordOf(8, "BEYOND"));
  EXPECT_EQ(file.read(29999), zeros(8));
  EXPECT_EQ(file.recordCount(), 30000u);
}

// The buffer is what lets a scan go without a system call per record: records read ahead do not see a change
// made to the file behind the record file's back.
TEST_F(RecordFileTest, ScansInBlocksRatherThanRecordByRecord) {
  RecordFile file = RecordFile::open(path_, 8);
  for (std::uint32_t n = 1; n <= 1000; ++n) file.write(n, recordOf(8, "OLD"));
  const int other = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  const auto changeBehindItsBack = [&](std::uint32_t n) { ASSERT_EQ(::pwrite(other, "NEW     ", 8, (n - 1) * 8), 8); };

  file.read(1);
  changeBehindItsBack(2);
  EXPECT_EQ(file.read(2), recordOf(8, "OLD")) << "forward scan reads ahead";

  file.read(900);  // a jump reads only its record, and the next record read starts a block
  file.read(899);
  changeBehindItsBack(898);
  EXPECT_EQ(file.read(898), recordOf(8, "OLD")) << "backward scan reads ahead";
  ::close(other);
}

// Records asked for together are read a block at a time: one read takes the records within its reach (changes
// made behind the record file's back after it do not show), a record beyond the reach starts a block of its own.
TEST_F(RecordFileTest, ReadsRecordsAskedForTogetherInBlocksWithinTheirReach) {
  constexpr std::size_t Length = 100;  // a block reaches 10,485 records
  RecordFile file = RecordFile::open(path_, Length);
  for (std::uint32_t n = 1; n <= 30000; ++n) file.write(n, recordOf(Length, std::to_string(n)));
  const int other = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  const auto changeBehindItsBack = [&](std::uint32_t n) {
    const Record changed = recordOf(Length, "NEW");
    ASSERT_EQ(::pwrite(other, changed.bytes().data(), Length, (n - 1) * Length), static_cast<ssize_t>(Length));
  };

  const std::vector<std::uint32_t> asked = {3, 3, 7000, 10487, 10488, 29999, 40000};
  std::vector<std::pair<std::size_t, Record>> taken;
  file.readEach(asked, [&](std::size_t place, std::span<const std::uint8_t> bytes) {
    if (taken.empty()) {
      for (const std::uint32_t n : {7000u, 10487u, 10488u}) changeBehindItsBack(n);
    }
    Record record(Length);
    std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
    taken.emplace_back(place, record);
  });
  ::close(other);
  const std::vector<std::pair<std::size_t, Record>> expected = {
      {0, recordOf(Length, "3")},
      {1, recordOf(Length, "3")},
      {2, recordOf(Length, "7000")},
      {3, recordOf(Length, "10487")},  // the last record within reach of record 3
      {4, recordOf(Length, "NEW")},    // the first beyond it, read after the change
      {5, recordOf(Length, "29999")},
      {6, zeros(Length)},              // beyond the end
  };
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(raisedCode([&] { file.readEach(std::vector<std::uint32_t>{0, 1}, [](std::size_t, auto) {}); }),
            errorcode::BadRecordNumber);
}

TEST_F(RecordFileTest, PassesOverTheHolesOfASparseFile) {
  constexpr std::size_t Length = 200;
  constexpr std::uint32_t Middle = 2'000'000'000;
  constexpr std::uint32_t Last = 4'000'000'000;
  { RecordFile::open(path_, Length).write(1, recordOf(Length, "FIRST")); }
  kornix::testing::lengthenSparsely(path_, Last, Length);
  RecordFile file = RecordFile::open(path_, Length);
  file.write(Middle, recordOf(Length, "MIDDLE"));
  file.write(Last, recordOf(Length, "LAST"));
  // A block of the disk holds a few records beside the one written; the rest of each hole is passed over.
  const std::uint32_t nearby = 64 * 1024 / Length;

  EXPECT_EQ(file.nextStoredRecord(1), 1u);
  EXPECT_EQ(file.nextStoredRecord(2), 2u) << "in the block of the first record";
  const std::optional<std::uint32_t> afterFirst = file.nextStoredRecord(1000);
  ASSERT_TRUE(afterFirst);
  EXPECT_GE(*afterFirst, Middle - nearby);
  EXPECT_LE(*afterFirst, Middle);
  const std::optional<std::uint32_t> afterMiddle = file.nextStoredRecord(Middle + nearby);
  ASSERT_TRUE(afterMiddle);
  EXPECT_GE(*afterMiddle, Last - nearby);
  EXPECT_LE(*afterMiddle, Last);
  EXPECT_EQ(file.nextStoredRecord(Last), Last);
  EXPECT_EQ(file.nextStoredRecord(Last + 1), std::nullopt) << "behind the end";

  file.write(nearby * 3, recordOf(Length, "FILLS THE HOLE"));
  const std::optional<std::uint32_t> filled = file.nextStoredRecord(nearby * 2);
  ASSERT_TRUE(filled);
  EXPECT_LE(*filled, nearby * 3) << "a write into a hole is found";
}

TEST_F(RecordFileTest, RefusesRecordNumberZero) {
  RecordFile file = RecordFile::open(path_, 10);
  EXPECT_EQ(raisedCode([&] { file.read(0); }), errorcode::BadRecordNumber);
  EXPECT_EQ(raisedCode([&] { file.write(0, zeros(10)); }), errorcode::BadRecordNumber);
}

// A file never opened has no record length; a closed one still remembers its path and length.
TEST_F(RecordFileTest, AFileNotOpenRefusesEveryRecordOperationAsABadFileNumber) {
  RecordFile neverOpened;
  RecordFile closed = RecordFile::open(path_, 10);
  closed.write(1, recordOf(10, "KEPT"));
  closed.close();
  for (RecordFile* file : {&neverOpened, &closed}) {
    EXPECT_EQ(raisedCode([&] { file->read(1); }), errorcode::BadFileName);
    EXPECT_EQ(raisedCode([&] { file->write(1, zeros(file->recordLength())); }), errorcode::BadFileName);
    EXPECT_EQ(raisedCode([&] { file->sync(); }), errorcode::BadFileName);
  }
  EXPECT_EQ(fileBytes(path_), std::string("KEPT") + std::string(6, ' '));
}

TEST_F(RecordFileTest, OpeningADirectoryIsAPathFileAccessError) {
  EXPECT_EQ(raisedCode([&] { RecordFile::open(directory_.path().string(), 10); }), errorcode::PathFileAccess);
}

TEST_F(RecordFileTest, OpeningInAMissingDirectoryIsPathNotFound) {
  EXPECT_EQ(raisedCode([&] { RecordFile::open(directory_.file("GONE/FILMS.DAT"), 10); }), errorcode::PathNotFound);
}

TEST_F(RecordFileTest, WritingToAFullDiskIsDiskFull) {
  RecordFile full = RecordFile::open(path_, 10);
  const kornix::testing::FileSizeLimit limit(0);
  EXPECT_EQ(raisedCode([&] { full.write(1, zeros(10)); }), errorcode::DiskFull);
}

TEST_F(RecordFileTest, AWriteThatFailsWhileExtendingTheFileLeavesItAsItWas) {
  RecordFile file = RecordFile::open(path_, 10);
  Record record(10);
  record.setText(0, 10, "0123456789");
  file.write(1, record);
  {
    const kornix::testing::FileSizeLimit limit(14);  // room for 4 bytes of record 2
    EXPECT_NE(raisedCode([&] { file.write(2, record); }), 0);
  }
  EXPECT_EQ(std::filesystem::file_size(path_), 10u);
  EXPECT_EQ(file.recordCount(), 1u);
  EXPECT_EQ(file.read(2), zeros(10));
  file.write(2, record);
  EXPECT_EQ(file.read(2), record) << "the file takes the record once there is room";
}

// A change keeps what each record held before its first write, however often it is written, and the file's size
// before the change; its writes reach the file only when asked, and reads see them before.
TEST_F(RecordFileTest, AChangeKeepsWhatItsFirstWriteOfEachRecordOverwritesAndWritesWhenAsked) {
  writeFileBytes(path_, "AAAABB");  // record 2 only partly there
  const store::JournalledFiles files{.files = {{"FILMS.DAT", 1 << 20, true, true}}, .ownerFile = "FILMS.DAT"};
  const std::string journalPath = directory_.file("FILMS.KXJ");
  struct Case {
    const char* name;
    bool writtenBeforeTheCut;  // the waiting writes reach the file before the journal is put back
  };
  for (const Case& c : {Case{"dropped", false}, Case{"written", true}}) {
    RecordFile file = RecordFile::open(path_, 4);
    {
      store::RollbackJournal journal = store::RollbackJournal::begin(journalPath, files);
      file.keepChangesIn(&journal);
      file.write(1, recordOf(4, "XXXX"));
      file.write(2, recordOf(4, "YYYY"));
      file.write(1, recordOf(4, "ZZZZ"));
      file.write(5, recordOf(4, "WWWW"));
      EXPECT_EQ(fileBytes(path_), "AAAABB") << c.name << ": nothing reaches the file before it is asked";
      EXPECT_EQ(file.read(1), recordOf(4, "ZZZZ")) << c.name;
      EXPECT_EQ(file.read(4), zeros(4)) << c.name;
      EXPECT_EQ(file.recordCount(), 5u) << c.name;
      EXPECT_EQ(file.nextStoredRecord(3), 5u) << c.name << ": a waiting record is one the file holds";
      journal.makeDurable();
      if (c.writtenBeforeTheCut) {
        file.writePending();
        EXPECT_EQ(fileBytes(path_), std::string("ZZZZYYYY\0\0\0\0\0\0\0\0WWWW", 20)) << c.name;
      }
      file.keepChangesIn(nullptr);
      EXPECT_EQ(file.read(1), recordOf(4, c.writtenBeforeTheCut ? "ZZZZ" : "AAAA")) << c.name;
    }  // the journal dropped unfinished, as a power cut leaves it
    EXPECT_EQ(store::RollbackJournal::putBackLeftover(journalPath, files).found, store::RollbackJournal::Found::PutBack)
        << c.name;
    EXPECT_EQ(fileBytes(path_), "AAAABB") << c.name << ": the first write of each record was kept";
  }
}

// A run written during a change keeps what each of its records not yet kept overwrites, read once: the record
// written before keeps its first bytes, the partly present record its few, the one beyond the end none.
TEST_F(RecordFileTest, ARunWrittenDuringAChangeKeepsWhatEachOfItsRecordsOverwrites) {
  writeFileBytes(path_, "AAAABBBBCC");
  const store::JournalledFiles files{.files = {{"FILMS.DAT", 1 << 20, true, true}}, .ownerFile = "FILMS.DAT"};
  const std::string journalPath = directory_.file("FILMS.KXJ");
  RecordFile file = RecordFile::open(path_, 4);
  {
    store::RollbackJournal journal = store::RollbackJournal::begin(journalPath, files);
    file.keepChangesIn(&journal);
    file.write(1, recordOf(4, "XXXX"));
    const std::string run = "1111222233334444";
    file.writeRun(1, std::span(reinterpret_cast<const std::uint8_t*>(run.data()), run.size()));
    EXPECT_EQ(file.read(2), recordOf(4, "2222"));
    journal.makeDurable();
    file.writePending();
    EXPECT_EQ(fileBytes(path_), run);
    file.keepChangesIn(nullptr);
  }  // the journal dropped unfinished, as a power cut leaves it
  EXPECT_EQ(store::RollbackJournal::putBackLeftover(journalPath, files).found, store::RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(path_), "AAAABBBBCC");
}

// Record 5 lies beyond what the file may grow to: written first, it fails before record 1 is written.
TEST_F(RecordFileTest, WaitingWritesGoToTheFileInTheOrderOfTheirFirstWrites) {
  writeFileBytes(path_, "AAAABBBB");
  const store::JournalledFiles files{.files = {{"FILMS.DAT", 1 << 20, true, true}}, .ownerFile = "FILMS.DAT"};
  RecordFile file = RecordFile::open(path_, 4);
  store::RollbackJournal journal = store::RollbackJournal::begin(directory_.file("FILMS.KXJ"), files);
  file.keepChangesIn(&journal);
  file.write(5, recordOf(4, "EEEE"));
  file.write(1, recordOf(4, "XXXX"));
  file.write(5, recordOf(4, "FFFF"));
  journal.makeDurable();
  {
    const kornix::testing::FileSizeLimit limit(8);
    EXPECT_NE(raisedCode([&] { file.writePending(); }), 0);
  }
  EXPECT_EQ(fileBytes(path_), "AAAABBBB") << "record 1 was written before record 5";
  journal.putBack();
}

TEST_F(RecordFileTest, AWriteRefusedDuringAChangeIsRefusedWhenMade) {
  writeFileBytes(path_, "AAAAB");  // not whole records: read, never written
  const store::JournalledFiles files{.files = {{"FILMS.DAT", 1 << 20, true, true}}, .ownerFile = "FILMS.DAT"};
  RecordFile file = RecordFile::open(path_, 4, {.name = "data file"});
  store::RollbackJournal journal = store::RollbackJournal::begin(directory_.file("FILMS.KXJ"), files);
  file.keepChangesIn(&journal);
  EXPECT_EQ(raisedCode([&] { file.write(1, recordOf(4, "XXXX")); }), errorcode::PathFileAccess);
  EXPECT_EQ(file.read(1), recordOf(4, "AAAA")) << "nothing waits of a write refused";
  journal.putBack();
  EXPECT_EQ(fileBytes(path_), "AAAAB");
}

TEST_F(RecordFileTest, AFileRemovedWhileOpenIsADiskNotReadyWhenItIsSynced) {
  RecordFile file = RecordFile::open(path_, 4);
  file.write(1, recordOf(4, "AAAA"));
  file.sync();
  std::filesystem::remove(path_);
  file.write(2, recordOf(4, "BBBB"));
  EXPECT_EQ(raisedCode([&] { file.sync(); }), errorcode::DiskNotReady) << "what was written is lost with the file";
}

// Permissions do not bind root, so the case runs in a child process that gives up root first.
TEST_F(RecordFileTest, AReadOnlyFileOpensForReadingAndRefusesWritesAsPermissionDenied) {
  writeFileBytes(path_, "0123456789");
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  std::filesystem::permissions(directory_.path(), std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  const auto readThenWrite = [&] {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      std::_Exit(100);
    }
    RecordFile file = RecordFile::open(path_, 10);
    if (file.read(1) != recordOf(10, "0123456789")) std::_Exit(101);
    std::_Exit(raisedCode([&] { file.write(1, zeros(10)); }));
  };
  EXPECT_EXIT(readThenWrite(), ::testing::ExitedWithCode(errorcode::PermissionDenied), "");
  EXPECT_EQ(fileBytes(path_), "0123456789");
}

TEST_F(RecordFileTest, MovingHandsOverTheOpenFile) {
  RecordFile first = RecordFile::open(path_, 4);
  first.write(1, recordOf(4, "ABCD"));
  RecordFile second = std::move(first);
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(second.read(1), recordOf(4, "ABCD"));
  EXPECT_EQ(second.path(), path_);
}

}  // namespace
}  // namespace kornix::platform
