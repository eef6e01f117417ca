/*
 * Checks that the index engine reads and changes files in the older dBASE II layout. Dbase2File
 * builds such a file in memory and saves it, and the fixture opens it through the engine under the
 * name OLD. One test reads a small tree made by hand; the other adds and removes keys at random
 * beside a multimap, then reopens the file and compares both the entries and the raw bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>

#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

using testing::Entry;
using Bytes = std::vector<std::uint8_t>;

constexpr int KeyLength = 10;
constexpr int EntrySize = KeyLength + 4;  // 2-byte child page, 2-byte record number, key
// So small a number forces splits early: 300 entries need at least 38 leaves.
constexpr int KeysPerNode = 8;

// An index in the dBASE II layout, page by page: page 0 the header (16-bit root and next free node, key
// length, entry size, keys per node, type, expression from byte 10), then nodes of a 1-byte count and entries.
class Dbase2File {
 public:
  // The page count includes the header. Page 1 starts as the root and is all zeros, which is an
  // empty leaf, so Dbase2File(2) is already a complete empty index.
  explicit Dbase2File(int pages) : bytes_(static_cast<std::size_t>(pages) * 512, 0) {
    put16(2, 1);
    put16(4, static_cast<std::uint16_t>(pages));
    bytes_[6] = KeyLength;
    bytes_[7] = EntrySize;
    bytes_[8] = KeysPerNode;
    std::memcpy(&bytes_[10], "TITLE", 5);
  }
  void root(int page) { put16(2, static_cast<std::uint16_t>(page)); }
  // Entries of (child, record, key); an interior node's last child goes in `trailingChild`.
  void node(int page, const std::vector<std::tuple<int, int, std::string>>& entries, int trailingChild = 0) {
    // Nothing checks the number of entries here; the caller must keep to KeysPerNode and to a page
    // the file has.
    const std::size_t start = static_cast<std::size_t>(page) * 512;
    bytes_[start] = static_cast<std::uint8_t>(entries.size());
    std::size_t at = start + 1;
    for (const auto& [child, record, key] : entries) {
      put16(at, static_cast<std::uint16_t>(child));
      put16(at + 2, static_cast<std::uint16_t>(record));
      const std::string padded = testing::paddedKey(key, KeyLength);
      std::memcpy(&bytes_[at + 4], padded.data(), KeyLength);
      at += EntrySize;
    }
    // The last child follows the last entry directly. For page 3 with one entry that is 3 * 512 +
    // 1 + 14 = 1551. In a leaf the default writes 0.
    put16(at, static_cast<std::uint16_t>(trailingChild));
  }
  void save(const std::filesystem::path& path) const {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes_.data()),
                                                static_cast<std::streamsize>(bytes_.size()));
  }

 private:
  // Numbers are stored low byte first.
  void put16(std::size_t at, std::uint16_t value) {
    bytes_[at] = static_cast<std::uint8_t>(value);
    bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  Bytes bytes_;
};

class Dbase2Index : public ::testing::Test {
 protected:
  Dbase2Index()
      : engine_(testing::namesIn(dir_.path())) {}

  int open(IndexHeader* header = nullptr) {
    int handle = 0;
    EXPECT_EQ(engine_.open("OLD", handle, header), status::Ok);
    return handle;
  }
  std::vector<Entry> forwards(int handle) { return testing::walkForwards(engine_, handle); }
  std::filesystem::path file() const { return dir_.path() / "OLD.NDX"; }

  // Must stay ahead of engine_: the engine is built from this path, and members are destroyed in
  // reverse order, so it is gone before the directory is.
  testing::TempDir dir_;
  IndexEngine engine_;
};

TEST_F(Dbase2Index, OpensAndStepsThroughATreeOfTheOlderLayout) {
  Dbase2File old(4);
  old.root(3);
  old.node(1, {{0, 2, "Alien"}, {0, 3, "Metropolis"}});
  old.node(2, {{0, 1, "Zulu"}});
  // The root's single entry leads to page 1 and repeats that page's highest key, with record 0;
  // keys beyond it are reached through the trailing child, page 2.
  old.node(3, {{1, 0, "Metropolis"}}, 2);
  old.save(file());

  IndexHeader header;
  const int handle = open(&header);
  EXPECT_EQ(header.keyLength, KeyLength);
  EXPECT_EQ(header.keysPerPage, KeysPerNode);
  EXPECT_EQ(header.expression, "TITLE");
  EXPECT_EQ(forwards(handle), (std::vector<Entry>{{testing::paddedKey("Alien", KeyLength), 2},
                                                  {testing::paddedKey("Metropolis", KeyLength), 3},
                                                  {testing::paddedKey("Zulu", KeyLength), 1}}));
  // The beginning of a key is enough for Find: Met lands on Metropolis, record 3.
  std::string key = "Met";
  std::int32_t record = 0;
  ASSERT_EQ(engine_.step(handle, key, record, stepmode::Find), status::Ok);
  EXPECT_EQ(record, 3);
  ASSERT_EQ(engine_.step(handle, key, record, stepmode::Last), status::Ok);
  EXPECT_EQ(record, 1);
  // Zulu is alone on page 2, so this step has to go back through the root to page 1.
  ASSERT_EQ(engine_.step(handle, key, record, stepmode::Previous), status::Ok);
  EXPECT_EQ(record, 3);
}

TEST_F(Dbase2Index, AddsAndDeletesKeepTheOlderLayout) {
  Dbase2File(2).save(file());
  // A multimap keeps equal keys in the order they were inserted, and the final comparison demands
  // the same of the index.
  std::multimap<std::string, std::int32_t> model;
  std::mt19937 random(7);
  int handle = open();
  for (std::int32_t record = 1; record <= 300; ++record) {
    // With 300 records on at most 120 different keys, duplicates are certain.
    const std::string key = testing::paddedKey("K" + std::to_string(random() % 120), KeyLength);
    ASSERT_EQ(engine_.add(handle, key, record), status::Ok);
    model.emplace(key, record);
  }
  for (int i = 0; i < 150; ++i) {
    auto victim = std::next(model.begin(), static_cast<long>(random() % model.size()));
    // Key and record together pick the entry, since the key alone may stand for several. The model
    // lets go of it only afterwards, because the call still reads through the iterator.
    ASSERT_EQ(engine_.remove(handle, victim->first, victim->second), status::Ok);
    model.erase(victim);
  }
  // The field ends at 65535. The refused entry is left out of the model, so the walk below also
  // shows that nothing of it was added.
  EXPECT_EQ(engine_.add(handle, testing::paddedKey("BIG", KeyLength), 70000), status::NegativeRecord)
      << "a record number the 2-byte field cannot hold";
  // Closing and reopening makes the comparison start from what was saved in the file.
  ASSERT_EQ(engine_.close(handle), status::Ok);

  handle = open();
  std::vector<Entry> expected;
  for (const auto& [key, record] : model) expected.push_back({key, record});
  EXPECT_EQ(forwards(handle), expected);

  std::ifstream in(file(), std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto u16 = [&bytes](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  EXPECT_EQ(u16(0), 0) << "bytes 0-1 stay reserved";
  EXPECT_EQ(static_cast<std::size_t>(u16(4)) * 512, bytes.size()) << "next free node at the end of the file";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[10]), 5), "TITLE");
  for (std::size_t page = 1; page < bytes.size() / 512; ++page) {
    EXPECT_LE(bytes[page * 512], KeysPerNode) << "1-byte count of node " << page;
  }
}

}  // namespace
}  // namespace kornix::ndx
