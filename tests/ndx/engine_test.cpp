/*
 * Checks the engine's answers one rule at a time: names, handles, argument checks, the current
 * entry, file failures, header kinds and the number of pages read. Tests of the engine mostly
 * write an index with the bulk builder into a temporary directory, open it through a resolver that
 * maps names into that directory, and compare statuses and output arguments. Several go past the
 * engine to the file itself, through the tree checker or by reading and changing raw page bytes.
 * The builder has to finish before the engine opens the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "ndx/bulk_build.h"
#include "ndx/geometry.h"
#include "ndx/header_codec.h"
#include "ndx/index_engine.h"
#include "ndx/index_name.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

namespace fs = std::filesystem;

TEST(IndexName, DropsBlanksUpperCasesAndAddsTheExtension) {
  struct Case {
    std::string typed;
    bool usable;
    std::string name;
  };
  // The limit is 127 characters with the extension included: 123 letters plus ".NDX" just fit, 124
  // do not, and neither do 127 letters plus a dot. A name that already has a dot gets no
  // extension. The explicit length 3 keeps the null byte inside the string.
  const std::vector<Case> cases = {
      {"videos01", true, "VIDEOS01.NDX"},
      {" b:films x01 ", true, "B:FILMSX01.NDX"},
      {"title.idx", true, "TITLE.IDX"},
      {"a.", true, "A."},
      {"", false, ""},
      {"   ", false, ""},
      {std::string(123, 'a'), true, std::string(123, 'A') + ".NDX"},
      {std::string(124, 'a'), false, ""},
      {std::string(127, 'a') + ".", false, ""},
      {std::string("a\0b", 3), false, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(normaliseIndexName(c.typed, name), c.usable) << c.typed;
    // For a refused name just the answer is checked, not what the output string holds.
    if (c.usable) {
      EXPECT_EQ(name, c.name);
    }
  }
}

// An engine working in a temporary directory of its own.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest()
      : engine_(testing::namesIn(dir_.path())) {}

  // Records count up from 1 in the order of the keys, so keys[i] gets record i + 1. Callers pass
  // their keys in ascending order.
  void build(const std::string& name, const std::vector<std::string>& keys, IndexLayout layout = {}) {
    BulkBuilder builder((dir_.path() / name).string(), layout);
    std::int32_t record = 1;
    for (const std::string& key : keys) ASSERT_EQ(builder.add(key, record++), status::Ok);
    ASSERT_EQ(builder.finish(), status::Ok);
  }

  int openIndex(const std::string& name) {
    int handle = 0;
    EXPECT_EQ(engine_.open(name, handle), status::Ok);
    return handle;
  }

  // Must be declared before engine_: members are initialised in this order, and the engine's
  // resolver is made from the directory's path.
  testing::TempDir dir_;
  IndexEngine engine_;
};

TEST_F(EngineTest, OpensUnderTheNormalisedNameAndReportsTheHeader) {
  build("TITLES.NDX", {testing::paddedKey("Alien")}, {40, 0, true, "TITLE"});
  int handle = 0;
  IndexHeader header;
  ASSERT_EQ(engine_.open(" tit les", handle, &header), status::Ok);
  EXPECT_EQ(handle, 1);
  EXPECT_EQ(header.keyLength, 40);
  // An entry takes 48 bytes: 4 for the child page, 4 for the record and 40 for the key. Ten fit
  // into a 512-byte page after its 4-byte count; eleven would need 532 bytes.
  EXPECT_EQ(header.keysPerPage, 10);
  EXPECT_TRUE(header.unique);
  EXPECT_EQ(header.expression, "TITLE");
  EXPECT_EQ(header.rootPage, 1u);
  // The header is page 0 and the single leaf, which is also the root, is page 1.
  EXPECT_EQ(header.totalPages, 2u);
}

TEST_F(EngineTest, HandsOutTwentyFiveHandlesAndRefusesTheTwentySixth) {
  build("A.NDX", {});
  std::vector<int> handles;
  // One file may be open under many handles at once; the handles are numbered from 1.
  for (int i = 0; i < MaxOpenIndexes; ++i) handles.push_back(openIndex("A"));
  EXPECT_EQ(handles.front(), 1);
  EXPECT_EQ(handles.back(), 25);
  // Starting from -1 shows that a refused open sets the handle to 0.
  int handle = -1;
  EXPECT_EQ(engine_.open("A", handle), status::TooManyOpen);
  EXPECT_EQ(handle, 0);
  // Element 6 holds handle 7. Closing zeroes the caller's variable and frees the slot, the only
  // one free for the next open.
  ASSERT_EQ(engine_.close(handles[6]), status::Ok);
  EXPECT_EQ(handles[6], 0);
  EXPECT_EQ(openIndex("A"), 7) << "a closed handle is free again";
}

TEST_F(EngineTest, AnswersNotOpenForHandlesThatAreNotOpen) {
  // Two values below the first handle, one within the range but not opened, and one past the last.
  for (int handle : {0, -1, 3, 26}) {
    std::string key = "A";
    std::int32_t record = 0;
    EXPECT_EQ(engine_.step(handle, key, record, stepmode::First), status::NotOpen);
    EXPECT_EQ(engine_.add(handle, key, 1), status::NotOpen);
    EXPECT_EQ(engine_.remove(handle, key, 1), status::NotOpen);
    int closing = handle;
    EXPECT_EQ(engine_.close(closing), status::NotOpen);
  }
}

TEST_F(EngineTest, ChecksArgumentsBeforeTouchingTheIndex) {
  // The index is unique, so a second "Alien" is refused; the one built here has record 1, which is
  // why removing it with record 2 finds nothing.
  build("A.NDX", {testing::paddedKey("Alien")}, {40, 0, true, ""});
  const int handle = openIndex("A");
  const std::string key = testing::paddedKey("Zulu");
  EXPECT_EQ(engine_.add(handle, key, -1), status::NegativeRecord);
  EXPECT_EQ(engine_.add(handle, "Zulu", 1), status::WrongKeyLength);
  EXPECT_EQ(engine_.remove(handle, key + " ", 1), status::WrongKeyLength);
  EXPECT_EQ(engine_.add(handle, testing::paddedKey("Alien"), 2), status::DuplicateKey);
  EXPECT_EQ(engine_.remove(handle, key, 1), status::KeyNotFound);
  EXPECT_EQ(engine_.remove(handle, testing::paddedKey("Alien"), 2), status::KeyNotFound) << "record differs";
  for (const int mode : {-3, 3, 100}) {
    std::string probe;
    std::int32_t record = 0;
    EXPECT_EQ(engine_.step(handle, probe, record, mode), status::BadMode);
  }
  // Record 0 is allowed, unlike negative ones. Ok also shows that the refused adds left no "Zulu"
  // behind, as a unique index would refuse a second.
  EXPECT_EQ(engine_.add(handle, key, 0), status::Ok);
}

TEST_F(EngineTest, NothingIsCurrentAfterOpen) {
  build("A.NDX", {testing::paddedKey("Alien"), testing::paddedKey("Zulu")});
  int handle = openIndex("A");
  std::string key;
  std::int32_t record = 0;
  EXPECT_EQ(engine_.step(handle, key, record, stepmode::Previous), status::NoMoreEntries);
  ASSERT_EQ(engine_.step(handle, key, record, stepmode::Next), status::Ok);
  EXPECT_EQ(key, testing::paddedKey("Alien"));
  ASSERT_EQ(engine_.step(handle, key, record, stepmode::Next), status::Ok);
  // Running out leaves key and record as the last good step set them, and "Zulu" stays current, so
  // the following Previous gives "Alien" with record 1.
  EXPECT_EQ(engine_.step(handle, key, record, stepmode::Next), status::NoMoreEntries);
  EXPECT_EQ(key, testing::paddedKey("Zulu"));
  EXPECT_EQ(record, 2);
  ASSERT_EQ(engine_.step(handle, key, record, stepmode::Previous), status::Ok);
  EXPECT_EQ(record, 1);
  EXPECT_EQ(engine_.step(handle, key, record, stepmode::Previous), status::NoMoreEntries);
}

TEST_F(EngineTest, EqualKeysStandInTheOrderTheyWereAdded) {
  build("A.NDX", {});
  const int handle = openIndex("A");
  const std::string same = testing::paddedKey("Same");
  // Twelve equal keys are more than the ten a page holds, so the run spreads over several leaves.
  // The records are out of order, so sorting by record would show up.
  for (const std::int32_t record : {30, 10, 20, 5, 40, 15, 25, 35, 1, 2, 3, 50}) {
    ASSERT_EQ(engine_.add(handle, same, record), status::Ok);
  }
  ASSERT_EQ(engine_.remove(handle, same, 50), status::Ok);
  std::vector<std::int32_t> order;
  std::string key;
  std::int32_t record = 0;
  // The first pass asks for the first entry and later ones for the next; any status but Ok ends
  // the loop.
  for (int mode = stepmode::First; engine_.step(handle, key, record, mode) == status::Ok; mode = stepmode::Next) {
    order.push_back(record);
  }
  EXPECT_EQ(order, (std::vector<std::int32_t>{30, 10, 20, 5, 40, 15, 25, 35, 1, 2, 3}));
}

TEST_F(EngineTest, MapsFileFailuresToSystemStatuses) {
  int handle = -1;
  EXPECT_EQ(engine_.open("MISSING", handle), status::FileNotFound);
  EXPECT_EQ(handle, 0);
  IndexEngine nested(testing::namesIn(dir_.path() / "NOTADIR"));
  // A plain file now stands where the resolver expects a directory, so the system refuses the path
  // rather than reporting a missing file.
  std::ofstream(dir_.path() / "NOTADIR") << "x";
  EXPECT_EQ(nested.open("A", handle), status::PathNotFound);
  build("RO.NDX", {});
  fs::permissions(dir_.path() / "RO.NDX", fs::perms::owner_read);
  // The superuser may write in spite of the permission bits, so the refusal can be expected for
  // other users only.
  if (::geteuid() != 0) {
    EXPECT_EQ(engine_.open("RO", handle), status::AccessDenied);
  }
  // A status other than Ok from the resolver comes back from open unchanged.
  IndexEngine refusing([](const std::string&, std::string&) { return status::PathNotFound; });
  EXPECT_EQ(refusing.open("A", handle), status::PathNotFound);
  EXPECT_EQ(engine_.open("", handle), status::BadName);
}

TEST_F(EngineTest, FilesThatAreNoIndexAnswerNotAnIndex) {
  // Four whole pages of text: the size would suit an index, so the contents must give it away. The
  // empty file has not even a header page.
  std::ofstream(dir_.path() / "TEXT.NDX") << std::string(2048, 'x');
  std::ofstream(dir_.path() / "EMPTY.NDX");
  int handle = 0;
  EXPECT_EQ(engine_.open("TEXT", handle), status::NotAnIndex);
  EXPECT_EQ(engine_.open("EMPTY", handle), status::NotAnIndex);
  EXPECT_EQ(handle, 0);
}

// Page 0 of an index in the dBASE II layout: 16-bit root and next node, key length, entry size, keys per node,
// type, expression at 10.
Page dbase2Header() {
  Page page{};
  // Sets the low byte of each 16-bit field; the high bytes keep the zeros of Page{}.
  page[2] = 1;
  page[4] = 3;
  page[6] = 40;
  page[7] = 44;
  page[8] = 11;
  std::memcpy(&page[10], "TITLE", 5);
  return page;
}

TEST(IndexHeaderKind, TellsTheDbase2LayoutFromADamagedDbase3Header) {
  const Page good = encodeHeader({40, 0, false, "TITLE"}, 1, 2);
  EXPECT_EQ(decodeHeader(good, 1024).kind, HeaderKind::Dbase3);
  // Three pages of 512 bytes, in line with the next node 3 in that header.
  EXPECT_EQ(decodeHeader(dbase2Header(), 1536).kind, HeaderKind::Dbase2);
  struct Case {
    const char* fault;
    std::size_t offset;
    std::uint8_t value;
    std::uint64_t fileSize;
  };
  // Each case changes one byte of a good header with root 1 and 2 pages. Page numbers then run
  // from 0 to 1, so root 2 is past the end. "file too short" writes the value already there and
  // changes just the size: 1000 bytes are less than two pages.
  const std::vector<Case> cases = {
      {"root 0", 0, 0, 1024},           {"root at the end", 0, 2, 1024},  {"file too short", 4, 2, 1000},
      {"key length 0", 12, 0, 1024},    {"key length 101", 12, 101, 1024}, {"group length", 18, 52, 1024},
      {"keys per page 0", 14, 0, 1024}, {"too many keys", 14, 11, 1024},   {"key type 2", 16, 2, 1024},
  };
  for (const Case& c : cases) {
    Page damaged = good;
    damaged[c.offset] = c.value;
    EXPECT_EQ(decodeHeader(damaged, c.fileSize).kind, HeaderKind::Damaged) << c.fault;
  }
}

TEST_F(EngineTest, EveryChangeIsInTheFileBeforeClose) {
  build("A.NDX", {});
  const int handle = openIndex("A");
  // 7919 shares no factor with 500, so the formula gives each number from 0 to 499 once, in
  // scattered order: 0, 419, 338 and so on. The second loop repeats the same keys and records for
  // the first 250.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(engine_.add(handle, testing::paddedKey(std::to_string(i * 7919 % 500)), i), status::Ok);
  for (int i = 0; i < 250; ++i) ASSERT_EQ(engine_.remove(handle, testing::paddedKey(std::to_string(i * 7919 % 500)), i), status::Ok);
  // The handle is still open here, so the checker sees only what the engine has already written.
  const auto check = checkTree(dir_.path() / "A.NDX");
  EXPECT_TRUE(check.problems.empty()) << check.problems.front();
  EXPECT_EQ(check.entries.size(), 250u);
}

TEST_F(EngineTest, AFindReadsOnePagePerLevel) {
  std::vector<std::string> keys;
  // Six digits throughout, so the keys ascend as text just as the numbers do.
  for (int i = 0; i < 20000; ++i) keys.push_back(testing::paddedKey(std::to_string(100000 + i)));
  build("A.NDX", keys);
  const int height = checkTree(dir_.path() / "A.NDX").height;
  const int handle = openIndex("A");
  // Taken after the open, so that pages read while opening do not count towards the find.
  const std::uint64_t before = engine_.pageReads();
  std::string key = keys[12345];
  std::int32_t record = 0;
  ASSERT_EQ(engine_.step(handle, key, record, stepmode::Find), status::Ok);
  EXPECT_EQ(record, 12346);
  EXPECT_LE(engine_.pageReads() - before, static_cast<std::uint64_t>(height));
}

// A walk through an index built in bulk reads its leaves a run of pages at a time: every leaf once (an interior
// page read on the way down may be read again with a run), and a damaged leaf within a run answers 120 when the
// walk reaches it, every entry before it given.
TEST_F(EngineTest, AWalkReadsEachLeafOnceAndStopsAtADamagedLeafWithinARun) {
  std::vector<std::string> keys;
  for (int i = 0; i < 20000; ++i) keys.push_back(testing::paddedKey(std::to_string(100000 + i)));
  build("A.NDX", keys);
  const fs::path file = dir_.path() / "A.NDX";
  const auto totalPages = static_cast<std::uint32_t>(fs::file_size(file) / PageSize);
  // Opening for both input and output keeps the contents; output alone would empty the file.
  std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
  const auto word = [&bytes](std::uint32_t page, std::uint32_t offset) {
    std::uint8_t read[4] = {};
    bytes.seekg(static_cast<std::streamoff>(page) * PageSize + offset);
    bytes.read(reinterpret_cast<char*>(read), 4);
    return loadU32(read);
  };
  // An interior page points to a child from its first entry; the leaves lie in key order.
  const auto isLeaf = [&word](std::uint32_t page) { return word(page, 4) == 0; };
  std::uint32_t interiorPages = 0;
  // Starts at 1 to leave out the header page.
  for (std::uint32_t page = 1; page < totalPages; ++page) interiorPages += isLeaf(page) ? 0 : 1;
  {
    int handle = openIndex("A");
    const std::uint64_t before = engine_.pageReads();
    EXPECT_EQ(testing::walkForwards(engine_, handle).size(), keys.size());
    EXPECT_LE(engine_.pageReads() - before, totalPages + interiorPages);
    // This handle is closed before the bytes change; the walks below use a new one.
    engine_.close(handle);
  }

  // Starts halfway through the file and moves on to the next leaf, so whole leaves lie before the
  // damage.
  std::uint32_t damaged = totalPages / 2;
  while (!isLeaf(damaged)) ++damaged;
  std::size_t before = 0;
  // Adds up the entry counts of the leaves in front. As leaves lie in key order, the sum is the
  // number of entries a walk must give before it fails.
  for (std::uint32_t page = 1; page < damaged; ++page) before += isLeaf(page) ? word(page, 0) : 0;
  // Little-endian 65535, far more than the ten entries a page can hold.
  const std::uint8_t tooMany[4] = {0xff, 0xff, 0, 0};
  bytes.seekp(static_cast<std::streamoff>(damaged) * PageSize);
  bytes.write(reinterpret_cast<const char*>(tooMany), 4);
  // Closing flushes the buffered write; without it the engine might still read the old count.
  bytes.close();

  const int handle = openIndex("A");
  // The second walk uses the same handle and must stop at the same entry, so the first failure may
  // not change what the engine gives later.
  for (int walk = 0; walk < 2; ++walk) {
    std::string key;
    std::int32_t record = 0;
    std::size_t given = 0;
    int stepped = engine_.step(handle, key, record, stepmode::First);
    for (; stepped == status::Ok; stepped = engine_.step(handle, key, record, stepmode::Next)) {
      ASSERT_EQ(key, keys[given++]);
    }
    EXPECT_EQ(stepped, status::NotAnIndex);
    EXPECT_EQ(given, before) << "walk " << walk;
  }
}

}  // namespace
}  // namespace kornix::ndx
