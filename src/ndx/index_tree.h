#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ndx/geometry.h"
#include "ndx/header_codec.h"
#include "ndx/index_engine.h"
#include "ndx/key_order.h"
#include "ndx/node_page.h"
#include "ndx/page_file.h"

namespace kornix::ndx {

// What the tree holds, cited as "index tree N" where the code relies on it:
// 1. Every leaf lies at one depth, the tree's height; the path holds one position for each level, the root's
//    first.
// 2. A leaf holds 1 to keys-per-page entries (none only as the root of an empty tree); an interior page 1 to
//    keys-per-page - 1 keys and one child more than keys.
// 3. The key beside a child of an interior page is the largest key under that child; the keys of a page and of
//    the leaves from left to right are in order, equal keys in the order they were added.
// 4. `committedRoot_` and `committedHeight_` are the tree the file holds (page file 2): an operation changes
//    the tree in the cache only, and either commits once, at its end, or is abandoned back to them.

// The B-tree of one open index file and the entry that is current in it. Every operation answers a status;
// a failure midway (a damaged page, a failed read or write) leaves the file as it was before the operation.
class IndexTree {
 public:
  // Reads and checks the header and the root page of the open file `fd`, which the tree then owns and writes
  // through `writer`.
  // `beforeWriteBack` is told what each write-back overwrites before it begins (PageFile::commit).
  static int open(int fd, const PageWriter& writer, std::unique_ptr<IndexTree>& tree, IndexHeader* header,
                  PageFile::BeforeWriteBack beforeWriteBack = {});

  int add(std::string_view key, std::int32_t record);
  int remove(std::string_view key, std::int32_t record);
  int step(std::string& key, std::int32_t& record, int mode);

  std::uint64_t pageReads() const { return file_.pageReads(); }
  // Answers 0 or the errno of the failure (PageFile::sync).
  int sync() { return file_.sync(); }
  void startSync() noexcept { file_.startSync(); }
  void holdWriteBacks(bool on) { file_.holdWriteBacks(on); }
  bool holdsWrites() const { return file_.holdsWrites(); }
  int writeHeld() { return file_.writeHeld(); }

 private:
  // Where a walk stands in one page: the entry of a leaf or the child of an interior page.
  struct Position {
    std::uint32_t page = 0;
    int index = 0;
  };

  IndexTree(int fd, const PageWriter& writer, PageFile::BeforeWriteBack beforeWriteBack,
            const DecodedHeader& decoded, const Page& header);

  template <typename Operation>
  int guarded(Operation operation);
  void abandon();
  void commit();

  int first();
  int last();
  int find(std::string_view prefix);
  // Leaves the path at the first entry not before `probe` (`upper`: after it), at the end of its leaf when
  // that entry lies further on.
  void seek(std::string_view probe, bool upper);
  // Moves the path one entry on or back; false (path unchanged) at the end.
  bool advance();
  bool retreat();
  // Walks from `page` at `depth` down to a leaf, taking the child `choose` names at each level; `onwards` when
  // the walk goes on forwards through the leaves, so that the leaf is read as the next of them.
  template <typename Choose>
  void descend(std::size_t depth, std::uint32_t page, Choose choose, bool onwards = false);
  // Moves the path onto the first entry at or after it; false when there is none.
  bool settle();

  bool uniqueKeyTaken(std::string_view key);
  void insertAtPath(std::string_view key, std::int32_t record);
  void insertIntoParent(int level, std::uint32_t left, std::uint32_t right);
  void splitInterior(int level, std::uint32_t left, std::uint32_t right);
  void growRoot(std::uint32_t left, std::uint32_t right);
  void removeAtPath();
  void removeChild(int level);
  bool mendEmptyInterior(int level);
  void setSubtreeLargest(int level, std::string_view key);

  NodeReader reader(std::uint32_t page, bool onwards = false) {
    return NodeReader((onwards ? file_.readOnwards(page) : file_.read(page)).data(), geometry_);
  }
  NodeWriter writer(std::uint32_t page) { return NodeWriter(file_.modify(page).data(), geometry_); }
  NodeWriter interiorWriter(std::uint32_t page);
  NodeReader leaf() { return reader(path_.back().page); }
  int height() const { return static_cast<int>(path_.size()); }
  // A new page at the end of the file, while the file's page numbers can still name it.
  std::uint32_t appendPage(Page*& page);

  PageFile file_;
  Page header_;
  Geometry geometry_;
  bool unique_;
  KeyOrder order_;
  std::uint32_t root_;
  std::vector<Position> path_;  // root to leaf; its size is the tree's height
  std::uint32_t committedRoot_;
  std::size_t committedHeight_;
  bool current_ = false;
  std::string separator_;
  std::array<std::uint8_t, 2 * PageSize> scratch_{};
};

}  // namespace kornix::ndx
