// Journals made by hand, as a catalogue's supplier could plant them: none of them writes anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "store/hand_made_journal.h"
#include "store/journal_refused.h"
#include "store/rollback_journal.h"
#include "support/file_bytes.h"

namespace kornix::store {
namespace {

using journal::Kind;
using Reason = JournalRefused::Reason;
using testing::fileBytes;
using testing::handMadeJournal;
using testing::HandMadeRecord;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

constexpr std::uint64_t TiB = std::uint64_t{1} << 40;
constexpr std::uint64_t TwoGiB = std::uint64_t{2} << 30;
constexpr uid_t Nobody = 65534;

// A journal as planted, told apart from any other without reading a sparse one of gibibytes whole: its size and
// its first bytes.
std::string fingerprint(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first(4096, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  // A file shorter than 4096 bytes ends the read early; only the bytes that came count, not the
  // zeros the buffer began with.
  first.resize(static_cast<std::size_t>(in.gcount()));
  return std::to_string(std::filesystem::file_size(path)) + ":" + first;
}

// The limit of 4 TiB lets a size of one TiB for FILMS.DAT pass as one of its kind, so that the
// check against the file's present length is what refuses it. FILMS01.NDX has a limit of 4096
// bytes, which the same size breaks.
const JournalledFiles Files{.files = {{"FILMS.DAT", TiB * 4, true, true}, {"FILMS01.NDX", 1 << 12, false}},
                            .ownerFile = "FILMS.DAT"};

// The catalogue of the tests: its two files, a file of the user's outside it, and the journal's place.
class PlantedJournal : public ::testing::Test {
 public:
  // The directory outside_ comes first, as victim_ lies in it. The data file gets 10 bytes, the
  // size that DataSize records, and the index 16.
  PlantedJournal() {
    std::filesystem::create_directory(outside_);
    writeFileBytes(data_, "0123456789");
    writeFileBytes(index_, "abcdefghijklmnop");
    writeFileBytes(victim_, "the user's own file");
  }

  // A path outside the catalogue, as a planted journal would name it.
  std::string victimPath() const { return victim_; }

 protected:
  // Declared first, as members are initialised in order and the paths below are made from it.
  TemporaryDirectory directory_;
  std::string data_ = directory_.file("FILMS.DAT");
  std::string index_ = directory_.file("FILMS01.NDX");
  std::string journal_ = directory_.file("FILMS.KXJ");
  std::string outside_ = directory_.file("outside");
  std::string victim_ = directory_.file("outside/VICTIM");
};

// One journal and the refusal expected of it. The records come from a function, since a name such
// as victimPath() is known only once the fixture has made its directory.
struct PlantedCase {
  const char* name;
  std::function<std::vector<HandMadeRecord>(const PlantedJournal&)> records;
  std::function<void(const TemporaryDirectory&)> prepare;  // what else the supplier planted
  Reason reason;
  std::string why;
};

// The old file goes first, as a link is not made over an existing name. A size played back through
// the link would cut the user's own file.
void indexLinkedOutside(const TemporaryDirectory& d) {
  std::filesystem::remove(d.file("FILMS01.NDX"));
  std::filesystem::create_symlink(d.file("outside/VICTIM"), d.file("FILMS01.NDX"));
}

void indexAFifo(const TemporaryDirectory& d) {
  std::filesystem::remove(d.file("FILMS01.NDX"));
  ASSERT_EQ(::mkfifo(d.file("FILMS01.NDX").c_str(), 0600), 0);
}

// States the length the data file really has. Records of bytes need a size before them, so the
// cases that put this one first reach the check meant for their second record.
const HandMadeRecord DataSize{Kind::Size, "FILMS.DAT", 10, {}, {}, {}, {}};

// The fields of a record are kind, name, offset and data, then the length, salt and number that
// replace the true ones when set. handMadeJournal computes the check behind a head over whatever
// that head says, so a false length or number still has a matching check there and must be refused
// by its value.
const PlantedCase PlantedCases[] = {
    {"AbsoluteName",
     [](const PlantedJournal& t) {
       return std::vector<HandMadeRecord>{{Kind::Size, t.victimPath(), 0, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "which is not a file of the catalogue"},
    {"NameUpAndOut",
     [](const PlantedJournal&) {
       return std::vector<HandMadeRecord>{{Kind::Size, "../outside/VICTIM", 0, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it names \"../outside/VICTIM\", which is not a file of the catalogue"},
    {"ControlBytesInTheName",
     [](const PlantedJournal&) {
       // Printed raw, ESC ] 0 ; would set a terminal's title to the text up to the BEL. The
       // expected message spells both bytes out as \x1B and \x07.
       return std::vector<HandMadeRecord>{{Kind::Size, "FILMS\x1b]0;x\a.DAT", 0, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it names \"FILMS\\x1B]0;x\\x07.DAT\", which is not a file of the catalogue"},
    {"CatalogueFileLinkedOutside",
     [](const PlantedJournal&) {
       // The name is on the list and size 0 within its limit, so what refuses the record is the
       // kind of file found there.
       return std::vector<HandMadeRecord>{{Kind::Size, "FILMS01.NDX", 0, {}, {}, {}, {}}};
     },
     indexLinkedOutside,
     Reason::Unsafe, "it names FILMS01.NDX, which is a symbolic link, not a regular file"},
    {"CatalogueFileIsAFifo",
     [](const PlantedJournal&) {
       return std::vector<HandMadeRecord>{{Kind::Size, "FILMS01.NDX", 0, {}, {}, {}, {}}};
     },
     indexAFifo,
     Reason::Unsafe, "it names FILMS01.NDX, which is a FIFO, not a regular file"},
    {"SizeBeyondTheKind",
     [](const PlantedJournal&) {
       return std::vector<HandMadeRecord>{{Kind::Size, "FILMS01.NDX", TiB, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it gives FILMS01.NDX a size of 1099511627776 bytes, more than a file of its kind can have"},
    {"DataFileGrownToATebibyte",
     [](const PlantedJournal&) {
       // Within the limit of 4 TiB, but the file has 10 bytes now: putting back may shorten the
       // data file, not lengthen it.
       return std::vector<HandMadeRecord>{{Kind::Size, "FILMS.DAT", TiB, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it would make FILMS.DAT longer than it is"},
    {"BytesAtATebibyte",
     [](const PlantedJournal&) {
       return std::vector<HandMadeRecord>{DataSize, {Kind::Bytes, "FILMS.DAT", TiB, "x", {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it holds bytes of FILMS.DAT beyond the size it keeps for it"},
    // The journal is made sparse behind its records, so that the length it claims lies within it.
    {"TwoGibibytesOfZeros",
     [](const PlantedJournal&) {
       // The record has no data, only the claim of 2147483648 bytes, against a kept size of 10.
       // Unsafe rather than Damaged shows that the range is judged before the check behind the
       // data.
       return std::vector<HandMadeRecord>{DataSize, {Kind::Bytes, "FILMS.DAT", 0, {}, TwoGiB, {}, {}}};
     },
     [](const TemporaryDirectory& d) { std::filesystem::resize_file(d.file("FILMS.KXJ"), TwoGiB + 4096); },
     Reason::Unsafe, "it holds bytes of FILMS.DAT beyond the size it keeps for it"},
    {"BytesBeforeAnySize",
     [](const PlantedJournal&) {
       // The file has 10 bytes, but no record has kept a size for it, so even its first two bytes
       // count as beyond.
       return std::vector<HandMadeRecord>{{Kind::Bytes, "FILMS.DAT", 0, "XY", {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it holds bytes of FILMS.DAT beyond the size it keeps for it"},
    {"RecordOfAnotherJournal",
     [](const PlantedJournal&) {
       // Both checks of this record start from the other salt, so they do not fit the salt in the
       // journal's header. The message counts records from 1.
       return std::vector<HandMadeRecord>{
           DataSize, {Kind::Bytes, "FILMS.DAT", 0, "XY", {}, journal::Salt{9, 9, 9, 9, 9, 9, 9, 9}, {}}};
     },
     {},
     Reason::Damaged,
     "it is damaged in record 2 of 2"},
    {"RecordsOutOfTurn",
     [](const PlantedJournal&) {
       // Its place is 1, counted from 0, but it claims 5. The checks cover that 5 and match, so
       // the number alone is wrong.
       return std::vector<HandMadeRecord>{DataSize, {Kind::Bytes, "FILMS.DAT", 0, "XY", {}, {}, 5}};
     },
     {},
     Reason::Damaged,
     "it is damaged in record 2 of 2"},
    // A record that a file did not exist removes it: checked as every other record and target.
    {"AbsentNameOutside",
     [](const PlantedJournal& t) {
       return std::vector<HandMadeRecord>{{Kind::Absent, t.victimPath(), 0, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "which is not a file of the catalogue"},
    {"AbsentFileLinkedOutside",
     [](const PlantedJournal&) {
       return std::vector<HandMadeRecord>{{Kind::Absent, "FILMS01.NDX", 0, {}, {}, {}, {}}};
     },
     indexLinkedOutside,
     Reason::Unsafe, "it names FILMS01.NDX, which is a symbolic link, not a regular file"},
    {"AbsentFileIsAFifo",
     [](const PlantedJournal&) {
       return std::vector<HandMadeRecord>{{Kind::Absent, "FILMS01.NDX", 0, {}, {}, {}, {}}};
     },
     indexAFifo,
     Reason::Unsafe, "it names FILMS01.NDX, which is a FIFO, not a regular file"},
    {"AbsentFileTheLockIsOn",
     [](const PlantedJournal&) {
       // The lower-case name is matched to FILMS.DAT, the ownerFile of Files, and the message
       // gives it as the catalogue spells it.
       return std::vector<HandMadeRecord>{{Kind::Absent, "films.dat", 0, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it would remove FILMS.DAT, on which the catalogue's lock is taken"},
    {"AbsentAfterItsSize",
     [](const PlantedJournal&) {
       // 16 is the true length of the index, so the first record is in order; the second
       // contradicts it.
       return std::vector<HandMadeRecord>{{Kind::Size, "FILMS01.NDX", 16, {}, {}, {}, {}},
                                          {Kind::Absent, "FILMS01.NDX", 0, {}, {}, {}, {}}};
     },
     {},
     Reason::Unsafe,
     "it says FILMS01.NDX did not exist after keeping its size"},
    {"AbsentWithBytes",
     [](const PlantedJournal&) {
       // A record of absence has nothing to carry, so data in it counts as damage although the
       // checks match.
       return std::vector<HandMadeRecord>{{Kind::Absent, "FILMS01.NDX", 0, "abc", {}, {}, {}}};
     },
     {},
     Reason::Damaged,
     "it is damaged in record 1 of 1"},
    {"AbsentAtAnOffset",
     [](const PlantedJournal&) {
       return std::vector<HandMadeRecord>{{Kind::Absent, "FILMS01.NDX", 4, {}, {}, {}, {}}};
     },
     {},
     Reason::Damaged,
     "it is damaged in record 1 of 1"},
};

class PlantedJournals : public PlantedJournal, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedJournals, AreRefusedWithNothingWritten) {
  const PlantedCase& test = GetParam();
  const std::vector<HandMadeRecord> records = test.records(*this);
  writeFileBytes(journal_, handMadeJournal(records, static_cast<std::uint32_t>(records.size())));
  // Runs once the journal exists, as one case lengthens it, and before the fingerprint, so that
  // this covers the file as finally planted.
  if (test.prepare) test.prepare(directory_);
  const std::string planted = fingerprint(journal_);
  try {
    RollbackJournal::putBackLeftover(journal_, Files);
    ADD_FAILURE() << "played back";
  } catch (const JournalRefused& refused) {
    EXPECT_EQ(refused.reason(), test.reason);
    EXPECT_NE(refused.why().find(test.why), std::string::npos) << refused.why();
    EXPECT_EQ(refused.journal(), "FILMS.KXJ");
  }
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(victim_), "the user's own file");
  EXPECT_EQ(fingerprint(journal_), planted);
  // symlink_status does not follow a link, so an index made a link or a FIFO is left unread here.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(index_))) {
    EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
  }
}

INSTANTIATE_TEST_SUITE_P(Journals, PlantedJournals, ::testing::ValuesIn(PlantedCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Behind the count lies what a power cut tore or another journal left: never put back.
TEST_F(PlantedJournal, RecordsBehindTheCountAreNotPlayedBack) {
  // Four records, of which the header counts two. Were the others taken too, the third would put
  // XY at offset 2 and the fourth cut the index to ab.
  const std::vector<HandMadeRecord> records{
      DataSize,
      {Kind::Bytes, "FILMS.DAT", 0, "01", {}, {}, {}},
      {Kind::Bytes, "FILMS.DAT", 2, "XY", {}, journal::Salt{9, 9, 9, 9, 9, 9, 9, 9}, {}},  // another journal's
      {Kind::Size, "FILMS01.NDX", 2, {}, {}, {}, {}}};
  // The state a change cut off has left: the first two bytes are new, and the record of 01 brings
  // the old ones back.
  writeFileBytes(data_, "ab23456789");
  writeFileBytes(journal_, handMadeJournal(records, 2));
  EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "abcdefghijklmnop");
  EXPECT_FALSE(std::filesystem::exists(journal_));
}

// A change that kornix 0.2.0 left cut off is put back by this version: its journal is one of this layout with no
// summary, under the earlier version byte.
TEST_F(PlantedJournal, AJournalOfTheEarlierVersionIsPutBack) {
  std::string bytes = handMadeJournal({DataSize, {Kind::Bytes, "FILMS.DAT", 0, "01", {}, {}, {}}}, 2);
  bytes[journal::Mark.size()] = static_cast<char>(journal::EarlierVersion);
  constexpr std::size_t CheckAt = journal::HeaderSize - journal::CheckBytes;
  const auto* header = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The header's check covers the version byte, so it is computed anew; without that the header
  // would count as damaged.
  const std::uint32_t check = journal::crc32(0, std::span(header, CheckAt));
  // Written lowest byte first: 0x11223344 becomes 44 33 22 11.
  for (std::size_t i = 0; i < 4; ++i) bytes[CheckAt + i] = static_cast<char>(check >> (8 * i));
  writeFileBytes(data_, "ab23456789");
  writeFileBytes(journal_, bytes);
  EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_FALSE(std::filesystem::exists(journal_));
}

// Each case puts something at the journal's own path. Here the whole message is compared, as no
// temporary path occurs in it.
struct NotPlayedCase {
  const char* name;
  std::function<void(const std::string& journal)> plant;
  Reason reason;
  std::string why;
};

const NotPlayedCase NotPlayedCases[] = {
    {"UsersOwnFile", [](const std::string& j) { writeFileBytes(j, "my notes on the films I lent out\n"); },
     Reason::NotAJournal, "it is not a journal of kornix"},
    {"ShortFile", [](const std::string& j) { writeFileBytes(j, "KORN"); }, Reason::NotAJournal,
     "it is not a journal of kornix"},
    {"EarlierFormat",
     [](const std::string& j) { writeFileBytes(j, std::string("KORNIXJ1") + std::string(40, '\x01')); },
     Reason::OtherVersion, "it was written by another version of kornix"},
    {"DamagedHeader",
     [](const std::string& j) {
       std::string bytes = handMadeJournal({DataSize}, 1);
       // One byte of the header changes while its check stays as computed, so the two no longer
       // agree. The mark and version are still in order, or the reason would be another one.
       bytes[12] = 9;
       writeFileBytes(j, bytes);
     },
     Reason::Damaged, "its header is damaged"},
    {"Fifo", [](const std::string& j) { ASSERT_EQ(::mkfifo(j.c_str(), 0600), 0); }, Reason::NotAJournal,
     "it is a FIFO, not a journal"},
    {"Link",
     [](const std::string& j) {
       std::filesystem::create_symlink(std::filesystem::path(j).parent_path() / "FILMS.DAT", j);
     },
     Reason::NotAJournal, "it is a symbolic link, not a journal"},
    {"Directory", [](const std::string& j) { std::filesystem::create_directory(j); }, Reason::NotAJournal,
     "it is a directory, not a journal"},
    {"OthersMayWrite",
     [](const std::string& j) {
       // The journal is in order and adding the permission leaves the other bits as they are, so
       // only the write permission for others refuses it.
       writeFileBytes(j, handMadeJournal({DataSize}, 1));
       std::filesystem::permissions(j, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
     },
     Reason::OthersMayWrite, "others may write it"},
};

class NotPlayedBack : public PlantedJournal, public ::testing::WithParamInterface<NotPlayedCase> {};

TEST_P(NotPlayedBack, IsReportedAndKept) {
  const NotPlayedCase& test = GetParam();
  test.plant(journal_);
  const auto status = std::filesystem::symlink_status(journal_);
  // Opening a FIFO to read would wait for a writer, so contents are taken from regular files
  // alone.
  const std::string planted = std::filesystem::is_regular_file(status) ? fileBytes(journal_) : "";
  try {
    RollbackJournal::putBackLeftover(journal_, Files);
    ADD_FAILURE() << "played back";
  } catch (const JournalRefused& refused) {
    EXPECT_EQ(refused.reason(), test.reason);
    EXPECT_EQ(refused.why(), test.why);
    EXPECT_FALSE(refused.whatToDo().empty());
  }
  EXPECT_EQ(std::filesystem::symlink_status(journal_).type(), status.type());
  if (std::filesystem::is_regular_file(status)) {
    EXPECT_EQ(fileBytes(journal_), planted);
  }
  EXPECT_EQ(fileBytes(data_), "0123456789");
}

INSTANTIATE_TEST_SUITE_P(Files, NotPlayedBack, ::testing::ValuesIn(NotPlayedCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Another user may have planted it; the owner of the catalogue's files may have left it.
TEST_F(PlantedJournal, OfAnotherUserIsRefusedUnlessTheDataFileIsTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs the superuser";
  const std::string planted = handMadeJournal({DataSize, {Kind::Bytes, "FILMS.DAT", 0, "01", {}, {}, {}}}, 2);
  writeFileBytes(journal_, planted);
  ASSERT_EQ(::chown(journal_.c_str(), Nobody, Nobody), 0);
  writeFileBytes(data_, "ab23456789");
  try {
    RollbackJournal::putBackLeftover(journal_, Files);
    ADD_FAILURE() << "played back";
  } catch (const JournalRefused& refused) {
    EXPECT_EQ(refused.reason(), Reason::OtherOwner);
    EXPECT_NE(refused.why().find("(user 65534), not to you or to the owner of FILMS.DAT"), std::string::npos)
        << refused.why();
  }
  EXPECT_EQ(fileBytes(data_), "ab23456789");
  EXPECT_EQ(fileBytes(journal_), planted);

  // The same journal, unchanged, is now accepted, since its owner also owns the data file.
  ASSERT_EQ(::chown(data_.c_str(), Nobody, Nobody), 0);
  EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(data_), "0123456789");
}

// As the superuser reads every file, the test takes another user's part for a while.
class ActingAs {
 public:
  // Only the effective user changes, so the process keeps the right to return. Run by another user
  // than the superuser it does nothing, and acting_ stays false.
  explicit ActingAs(uid_t user) : previous_(::geteuid()) { acting_ = previous_ == 0 && ::seteuid(user) == 0; }
  ~ActingAs() {
    if (acting_) static_cast<void>(::seteuid(previous_));
  }
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;

 private:
  uid_t previous_;
  bool acting_ = false;
};

TEST_F(PlantedJournal, OwnJournalThatCannotBeReadIsToldSo) {
  const std::string planted = handMadeJournal({DataSize}, 1);
  writeFileBytes(journal_, planted);
  ASSERT_EQ(::chmod(journal_.c_str(), 0200), 0);
  if (::geteuid() == 0) {
    // The journal has to be the acting user's own, or the refusal would be OtherOwner; the
    // directory goes along so that this user can reach it.
    for (const std::string& path : {directory_.path().string(), journal_, data_}) {
      ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    }
  }
  {
    // Lives only within this block: the chmod and the read below run as the first user again.
    const ActingAs nobody(Nobody);
    try {
      RollbackJournal::putBackLeftover(journal_, Files);
      ADD_FAILURE() << "played back";
    } catch (const JournalRefused& refused) {
      EXPECT_EQ(refused.reason(), Reason::Unreadable);
      EXPECT_EQ(refused.why(), "it cannot be read: Permission denied");
    }
  }
  ASSERT_EQ(::chmod(journal_.c_str(), 0600), 0);
  EXPECT_EQ(fileBytes(journal_), planted);
}

// A directory of hard links to the catalogue's files and to the journal of a change cut off: the journal is
// put back through the first directory, a later change made there; its other name is then stale.
TEST_F(PlantedJournal, StaleJournalUnderAHardLinkIsSetAsideNeverApplied) {
  TemporaryDirectory linked;
  writeFileBytes(journal_, handMadeJournal({DataSize, {Kind::Bytes, "FILMS.DAT", 0, "01", {}, {}, {}}}, 2));
  writeFileBytes(data_, "ab23456789");
  // Hard links share one file, so removing a name in the first directory leaves the journal in
  // place under its linked name.
  for (const char* name : {"FILMS.DAT", "FILMS01.NDX", "FILMS.KXJ"}) {
    std::filesystem::create_hard_link(directory_.file(name), linked.file(name));
  }
  ASSERT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  // A change goes in this order: begin, keep the old bytes, make them durable, write, finish. Once
  // the file is written, only a durable journal could bring the old bytes back.
  RollbackJournal later = RollbackJournal::begin(journal_, Files);
  later.keepRange(data_, 0, 10);
  later.makeDurable();
  writeFileBytes(data_, "0123456789 and a new entry");
  ASSERT_FALSE(later.finish().has_value());

  // Played back, the stale journal would cut the data file from 26 bytes to 10 and lose the new
  // entry.
  const RollbackJournal::PutBack found = RollbackJournal::putBackLeftover(linked.file("FILMS.KXJ"), Files);
  EXPECT_EQ(found.found, RollbackJournal::Found::SetAside);
  EXPECT_EQ(found.setAsideAs, "FILMS.KXJ.STALE");
  EXPECT_EQ(fileBytes(data_), "0123456789 and a new entry");
  EXPECT_FALSE(linked.exists("FILMS.KXJ"));
  EXPECT_TRUE(linked.exists("FILMS.KXJ.STALE"));

  // Another stale journal later never goes over the first one set aside.
  std::filesystem::copy_file(linked.file("FILMS.KXJ.STALE"), linked.file("FILMS.KXJ"));
  EXPECT_EQ(RollbackJournal::putBackLeftover(linked.file("FILMS.KXJ"), Files).setAsideAs, "FILMS.KXJ.STALE2");
}

}  // namespace
}  // namespace kornix::store
