#include "ndx/tree_check.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ndx/bulk_build.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

// A three-level tree of 200 keys as the bulk build writes it: 9 keys a leaf, leaves in pages 1 to 23.
class TreeCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BulkBuilder builder(file().string(), {40, 0, false, "TITLE"});
    // Numbers from 1000 to 1199 all have four digits, so text order is number order. Records run
    // from 1, which gives KEY 1199 record 200.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(builder.add(testing::paddedKey("KEY " + std::to_string(1000 + i)), i + 1), 0);
    ASSERT_EQ(builder.finish(), status::Ok);
  }

  std::filesystem::path file() const { return dir_.path() / "T.NDX"; }

  // Opening for both reading and writing keeps the existing content; opening for writing alone
  // would empty the file.
  void poke(std::size_t offset, std::string_view bytes) const {
    std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string root() const {
    std::ifstream in(file(), std::ios::binary);
    std::string header(4, '\0');
    in.read(header.data(), 4);
    return header;
  }

  testing::TempDir dir_;
};

TEST_F(TreeCheckTest, ASoundTreeHasNoProblemsAndEveryEntryInOrder) {
  const TreeCheck check = checkTree(file());
  // The message is evaluated only when the expectation fails, so front() is not called on the
  // empty list of a sound tree.
  EXPECT_TRUE(check.sound()) << check.problems.front();
  ASSERT_EQ(check.entries.size(), 200u);
  EXPECT_EQ(check.entries.front(), (IndexEntry{testing::paddedKey("KEY 1000"), 1}));
  EXPECT_EQ(check.entries.back(), (IndexEntry{testing::paddedKey("KEY 1199"), 200}));
  EXPECT_EQ(check.height, 3);
  EXPECT_EQ(check.keyLength, 40);
}

TEST_F(TreeCheckTest, AVisitorReceivesTheEntriesInsteadOfTheList) {
  std::vector<IndexEntry> visited;
  const TreeCheck check =
      checkTree(file(), [&](std::string_view key, std::int32_t record) { visited.push_back({std::string(key), record}); });
  EXPECT_TRUE(check.entries.empty());
  EXPECT_EQ(visited, checkTree(file()).entries);
}

struct Damage {
  const char* name;
  std::size_t offset;
  std::string bytes;
  const char* reported;  // part of the first problem's text
};

class TreeDamageTest : public TreeCheckTest, public ::testing::WithParamInterface<Damage> {};

// KeysOutOfOrder turns the second key, KEY 1001, into KEY 0001, which sorts before KEY 1000.
// LastKeyOfALeafChanged turns KEY 1008 into KEY 1009: the leaf itself stays in order, and only the
// comparison with the separator above it can tell. The check for soundness must be an ASSERT,
// since front() needs a problem to be there.
TEST_P(TreeDamageTest, IsReported) {
  poke(GetParam().offset, GetParam().bytes);
  const TreeCheck check = checkTree(file());
  ASSERT_FALSE(check.sound());
  EXPECT_NE(check.problems.front().find(GetParam().reported), std::string::npos) << check.problems.front();
}

// Leaf 1 holds KEY 1000 to KEY 1008 from offset 512 + 4, 48 bytes an entry, the key 8 bytes into the entry.
INSTANTIATE_TEST_SUITE_P(
    Damages, TreeDamageTest,
    ::testing::Values(Damage{"KeysOutOfOrder", 512 + 4 + 48 + 8 + 4, "0", "out of order"},
                      Damage{"LeafCountTooLarge", 512, std::string("\x0b\0", 2), "leaf key count"},
                      Damage{"LastKeyOfALeafChanged", 512 + 4 + 8 * 48 + 8 + 7, "9", "separator"},
                      Damage{"TotalPagesWrong", 4, std::string("\x02\0", 2), "total pages"},
                      Damage{"RootOutsideTheFile", 0, std::string("\xff\xff", 2), "root page"},
                      Damage{"BadKeyLength", 12, std::string("\x29\0", 2), "key length"}),
    [](const auto& damage) { return std::string(damage.param.name); });

TEST_F(TreeCheckTest, AChildPointingPastTheEndIsReported) {
  // The root is an interior page whose first child is poked to a page past the end of the file.
  const std::string rootBytes = root();
  // The number is stored low byte first. Without the casts, a byte of 0x80 or more could be
  // negative where char is signed and spoil the result.
  const std::uint32_t rootPage = static_cast<unsigned char>(rootBytes[0]) | static_cast<unsigned char>(rootBytes[1]) << 8;
  // Skipping 4 bytes reaches the first child; the bytes 00 10 00 00 name page 4096, far past the
  // end of this small file.
  poke(std::size_t{rootPage} * 512 + 4, std::string("\x00\x10\0\0", 4));
  const TreeCheck check = checkTree(file());
  ASSERT_FALSE(check.sound());
  EXPECT_NE(check.problems.front().find("outside the file"), std::string::npos) << check.problems.front();
}

// A sparse index of 3 GiB whose tree is small.ndx's one leaf, moved to the last page: the check reads what the
// tree reaches, in a few megabytes, wherever its pages lie.
TEST(TreeCheck, ASparseIndexCostsTheMemoryOfItsTreeNotOfItsSize) {
  testing::TempDir dir;
  const auto sparse = dir.copy(testing::fixtureDir() / "small.ndx", "SPARSE.NDX");
  constexpr std::uint64_t Size = 3ull << 30;
  constexpr std::uint32_t Pages = Size / 512;
  {
    std::fstream file(sparse, std::ios::binary | std::ios::in | std::ios::out);
    std::string leaf(512, '\0');
    file.seekg(512);
    file.read(leaf.data(), 512);
    file.seekp(0);
    const std::uint32_t header[2] = {Pages - 1, Pages};  // root, total pages (little-endian on this machine)
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    file.seekp(static_cast<std::streamoff>(Size - 512));
    file.write(leaf.data(), 512);
  }
  ASSERT_EQ(std::filesystem::file_size(sparse), Size);
  const auto checkInAChild = [&] {
    const TreeCheck check = checkTree(sparse);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const bool small = usage.ru_maxrss < 512 * 1024;  // kilobytes, a sixth of the file; the sanitizers add their own
    std::_Exit(check.sound() && check.entries.size() == 3 && small ? 0 : 1);
  };
  EXPECT_EXIT(checkInAChild(), ::testing::ExitedWithCode(0), "");
}

// What is not an index file is named, without waiting on a FIFO nobody writes or reading a directory.
TEST(TreeCheck, AMissingFileOrOneThatIsNoPlainFileIsRefusedByName) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "FIFO.NDX").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "DIR.NDX");
  struct Case {
    const char* name;
    const char* problem;
  };
  for (const Case& c : {Case{"NONE.NDX", "cannot be read: No such file or directory"},
                        Case{"FIFO.NDX", "is a FIFO, not an index file"},
                        Case{"DIR.NDX", "is a directory, not an index file"}}) {
    EXPECT_EQ(checkTree(dir.path() / c.name).problems, std::vector<std::string>{c.problem}) << c.name;
  }
}

}  // namespace
}  // namespace kornix::ndx
