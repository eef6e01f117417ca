/*
 * Searches and changes a B+ tree through one shared path: path_ holds, root first, the page and
 * the index chosen at each level. Record numbers stand in the leaves; a key in an interior page
 * bounds the child before it, and the last child has no key. seek() sets the path, walking moves
 * it, and adding and removing climb it to mend the keys above, carrying one in separator_. Steps,
 * adds and removals run inside guarded(); changes become final in commit() or are undone by
 * abandon().
 */
#include "ndx/index_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "invariant.h"
#include "ndx/header_codec.h"
#include "ndx/index_fault.h"

namespace kornix::ndx {
namespace {

// No sound tree is deeper: even two children per page reach 2^64 leaves.
constexpr std::uint32_t MaxHeight = 64;

[[noreturn]] void damaged() { throw IndexFault{status::NotAnIndex}; }

int leftmost(const NodeReader&) { return 0; }
int rightmost(const NodeReader& node) { return node.isLeaf() ? node.count() - 1 : node.count(); }

}  // namespace

int IndexTree::open(int fd, const PageWriter& writer, std::unique_ptr<IndexTree>& tree, IndexHeader* header,
                    PageFile::BeforeWriteBack beforeWriteBack) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return statusFromErrno(error);
  }
  if (!S_ISREG(info.st_mode)) {  // a FIFO or a device is no index file
    ::close(fd);
    return status::NotAnIndex;
  }
  Page page{};
  const ssize_t got = ::pread(fd, page.data(), PageSize, 0);
  if (got != PageSize) {
    const int error = errno;
    ::close(fd);
    return got < 0 ? statusFromErrno(error) : status::NotAnIndex;
  }
  const DecodedHeader decoded = decodeHeader(page, static_cast<std::uint64_t>(info.st_size));
  if (decoded.kind == HeaderKind::Damaged) {
    ::close(fd);
    return status::NotAnIndex;
  }
  try {
    tree.reset(new IndexTree(fd, writer, std::move(beforeWriteBack), decoded, page));
  } catch (const IndexFault& fault) {
    return fault.status;
  } catch (const std::bad_alloc&) {
    return status::NoMemory;
  }
  if (header) *header = decoded.header;
  return status::Ok;
}

IndexTree::IndexTree(int fd, const PageWriter& writer, PageFile::BeforeWriteBack beforeWriteBack,
                     const DecodedHeader& decoded, const Page& header)
    : file_(
          fd, writer, std::move(beforeWriteBack), decoded.header.totalPages, header,
          [this](const Page& page, std::uint32_t pages) {
            const NodeReader node(page.data(), geometry_);
            return node.isSound(pages) && node.keysInOrder(order_);
          },
          [this](const Page& page) { return !NodeReader(page.data(), geometry_).isLeaf(); }),
      header_(header),
      geometry_(decoded.geometry),
      unique_(decoded.header.unique),
      order_(decoded.geometry.keyType),
      root_(decoded.header.rootPage) {
  const std::uint32_t totalPages = decoded.header.totalPages;
  // The height is that of the leftmost leaf; every other leaf must be found at the same depth.
  std::uint32_t page = root_;
  std::size_t height = 1;
  for (NodeReader node = reader(page); !node.isLeaf(); node = reader(page)) {
    // Each level needs a page of its own, so a descent with more levels than the file has pages
    // runs in a circle. With 5 pages, reaching a sixth level is damage.
    if (++height > std::min(MaxHeight, totalPages)) damaged();
    page = node.child(0);
  }
  path_.resize(height);
  committedRoot_ = root_;
  committedHeight_ = height;
  file_.release();
}

// Turns what an operation throws into a status after undoing its changes. A status the operation
// returns itself undoes nothing, so refusals must come before the first change to a page, as in
// add() and remove().
template <typename Operation>
int IndexTree::guarded(Operation operation) {
  try {
    const int result = operation();
    file_.release();
    return result;
  } catch (const IndexFault& fault) {
    abandon();
    return fault.status;
  } catch (const std::bad_alloc&) {
    abandon();
    return status::NoMemory;
  }
}

// path_ gets its old length back, but its positions may be stale. Clearing current_ keeps Next and
// Previous from using them until a descend() has filled every level again.
void IndexTree::abandon() {
  file_.rollback();
  root_ = committedRoot_;
  path_.resize(committedHeight_);
  current_ = false;
}

void IndexTree::commit() {
  updateHeader(header_, root_, file_.totalPages(), geometry_.format);
  file_.commit(header_, root_ != committedRoot_ ? root_ : 0);
  // Set only once the file's commit has returned, so abandon() after a failed one finds the old
  // root and height. header_ needs no undoing: each commit() sets its root and page count afresh.
  committedRoot_ = root_;
  committedHeight_ = path_.size();
}

// ---- walking ----

template <typename Choose>
void IndexTree::descend(std::size_t depth, std::uint32_t page, Choose choose, bool onwards) {
  for (;; ++depth) {
    const bool leafDepth = depth + 1 == path_.size();
    const NodeReader node = reader(page, onwards && leafDepth);
    // All leaves must stand at the same depth, and only a root that is itself a leaf may be empty.
    if (node.isLeaf() != leafDepth || (leafDepth && depth > 0 && node.count() == 0)) damaged();
    const int index = choose(node);
    path_[depth] = {page, index};
    if (leafDepth) return;
    page = node.child(index);
  }
}

// Finds the first key not below `probe`, or with `upper` the first key above it, by halving each
// page. Among the keys A, C, C, E the probe C gives 1, and 3 with `upper`. The result may be
// count(): the last child in an interior page, the place behind the last entry in a leaf.
void IndexTree::seek(std::string_view probe, bool upper) {
  descend(0, root_, [&](const NodeReader& node) {
    int low = 0;
    int high = node.count();
    while (low < high) {
      const int middle = (low + high) / 2;
      const int order = order_.compare(node.key(middle), probe);
      if (order < 0 || (upper && order == 0)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  });
}

// After seek() the path may stand behind a leaf's last entry; the entry sought is then the first
// of the next leaf.
bool IndexTree::settle() { return path_.back().index < leaf().count() || advance(); }

bool IndexTree::advance() {
  Position& bottom = path_.back();
  if (bottom.index + 1 < leaf().count()) {
    ++bottom.index;
    return true;
  }
  // Climbs from the leaf's parent to the nearest level with a child further on, then goes down
  // that child's left edge. When nothing follows, the path stays as it was, so a Next at the end
  // keeps its entry.
  for (std::size_t level = path_.size() - 1; level-- > 0;) {
    const NodeReader node = reader(path_[level].page);
    if (path_[level].index < node.count()) {
      ++path_[level].index;
      descend(level + 1, node.child(path_[level].index), leftmost, true);
      return true;
    }
  }
  return false;
}

bool IndexTree::retreat() {
  Position& bottom = path_.back();
  if (bottom.index > 0) {
    --bottom.index;
    return true;
  }
  for (std::size_t level = path_.size() - 1; level-- > 0;) {
    if (path_[level].index > 0) {
      --path_[level].index;
      descend(level + 1, reader(path_[level].page).child(path_[level].index), rightmost);
      return true;
    }
  }
  return false;
}

int IndexTree::first() {
  descend(0, root_, leftmost);
  current_ = leaf().count() > 0;
  return current_ ? status::Ok : status::NoMoreEntries;
}

int IndexTree::last() {
  descend(0, root_, rightmost);
  current_ = leaf().count() > 0;
  return current_ ? status::Ok : status::NoMoreEntries;
}

int IndexTree::find(std::string_view prefix) {
  current_ = false;
  if (prefix.empty()) return first() == status::Ok ? status::Ok : status::KeyNotFound;
  if (prefix.size() > static_cast<std::size_t>(geometry_.keyLength)) return status::KeyNotFound;
  seek(prefix, false);
  current_ = settle() && order_.compare(leaf().key(path_.back().index), prefix) == 0;
  return current_ ? status::Ok : status::KeyNotFound;
}

int IndexTree::step(std::string& key, std::int32_t& record, int mode) {
  if (mode < stepmode::First || mode > stepmode::Last) return status::BadMode;
  if (mode == stepmode::Find && geometry_.keyType == NumericKeyType && !key.empty() &&
      key.size() != static_cast<std::size_t>(geometry_.keyLength)) {
    return status::WrongKeyLength;
  }
  return guarded([&] {
    int result = status::NoMoreEntries;
    switch (mode) {
      case stepmode::First:
        result = first();
        break;
      case stepmode::Last:
        result = last();
        break;
      case stepmode::Find:
        result = find(key);
        break;
      case stepmode::Next:
        result = !current_ ? first() : (advance() ? status::Ok : status::NoMoreEntries);
        break;
      case stepmode::Previous:
        result = current_ && retreat() ? status::Ok : status::NoMoreEntries;
        break;
    }
    if (result == status::Ok) {
      const NodeReader node = leaf();
      key.assign(node.key(path_.back().index));
      record = node.record(path_.back().index);
    }
    return result;
  });
}

// ---- adding ----

std::uint32_t IndexTree::appendPage(Page*& page) {
  // The page count is checked as the number of the page to come: with 16-bit numbers a count of
  // 65535 still passes and 65536 stops the add.
  if (file_.totalPages() > geometry_.largestNumber()) throwErrno(EFBIG);
  return file_.append(page);
}

int IndexTree::add(std::string_view key, std::int32_t record) {
  if (key.size() != static_cast<std::size_t>(geometry_.keyLength)) return status::WrongKeyLength;
  if (record < 0 || static_cast<std::uint32_t>(record) > geometry_.largestNumber()) return status::NegativeRecord;
  return guarded([&] {
    current_ = false;
    if (unique_ && uniqueKeyTaken(key)) return status::DuplicateKey;
    seek(key, true);
    insertAtPath(key, record);
    commit();
    return status::Ok;
  });
}

bool IndexTree::uniqueKeyTaken(std::string_view key) {
  seek(key, false);
  return settle() && order_.compare(leaf().key(path_.back().index), key) == 0;
}

void IndexTree::insertAtPath(std::string_view key, std::int32_t record) {
  const Position at = path_.back();
  NodeWriter node = writer(at.page);
  if (node.count() < geometry_.keysPerPage) {
    // No key above changes: at each level seek() chose a child whose key is greater than the new
    // one, or the last child, which has none.
    node.insert(at.index, 0, record, key);
    return;
  }
  NodeWriter all(scratch_.data(), geometry_, static_cast<int>(scratch_.size()));
  all.assign(node, 0, node.count(), false);
  all.insert(at.index, 0, record, key);
  // The full page and the new entry are joined in scratch_, and the left page gets the larger
  // half. Key length 40 gives groups of 48 bytes and 504 / 48 = 10 per page, so 11 entries split
  // into 6 and 5.
  const int leftCount = (all.count() + 1) / 2;
  Page* rightPage = nullptr;
  const std::uint32_t right = appendPage(rightPage);
  node.assign(all, 0, leftCount, false);
  NodeWriter rightNode(rightPage->data(), geometry_);
  rightNode.assign(all, leftCount, all.count() - leftCount, false);
  separator_.assign(node.lastKey());
  KORNIX_ASSERT(order_.compare(separator_, NodeReader(rightPage->data(), geometry_).key(0)) <= 0,
                "index tree 3: the keys of a split leaf stay in order");
  insertIntoParent(height() - 2, at.page, right);
}

// Puts `separator_`, the largest key under `left`, beside `left` in the page at `level`, with `right` (split off
// `left`) as the child after it.
void IndexTree::insertIntoParent(int level, std::uint32_t left, std::uint32_t right) {
  if (level < 0) return growRoot(left, right);
  const Position at = path_[static_cast<std::size_t>(level)];
  NodeWriter node = writer(at.page);
  if (node.count() < geometry_.maxInteriorKeys()) {
    // The insert pushes the old entry for `left` one place on, and setChild() points it at
    // `right`, which its key still bounds. With children L, R and key M, splitting L at F gives L,
    // F, `right`, M, R.
    node.insert(at.index, left, 0, separator_);
    node.setChild(at.index + 1, right);
    return;
  }
  splitInterior(level, left, right);
}

void IndexTree::splitInterior(int level, std::uint32_t left, std::uint32_t right) {
  const Position at = path_[static_cast<std::size_t>(level)];
  NodeWriter node = writer(at.page);
  NodeWriter all(scratch_.data(), geometry_, static_cast<int>(scratch_.size()));
  all.assign(node, 0, node.count(), true);
  all.insert(at.index, left, 0, separator_);
  all.setChild(at.index + 1, right);
  // The middle key goes up; the keys before it stay with the children up to and including its own.
  const int middle = all.count() / 2;
  Page* rightPage = nullptr;
  const std::uint32_t split = appendPage(rightPage);
  // With a limit of 9 keys, 10 come together and `middle` is 5: the left page keeps 5 keys and 6
  // children, key 5 leaves both pages, and the right page gets 4 keys and 5 children.
  node.assign(all, 0, middle, true);
  NodeWriter(rightPage->data(), geometry_).assign(all, middle + 1, all.count() - middle - 1, true);
  separator_.assign(all.key(middle));
  insertIntoParent(level - 1, at.page, split);
}

void IndexTree::growRoot(std::uint32_t left, std::uint32_t right) {
  Page* rootPage = nullptr;
  root_ = appendPage(rootPage);
  NodeWriter node(rootPage->data(), geometry_);
  node.insert(0, left, 0, separator_);
  node.setChild(1, right);
  path_.insert(path_.begin(), Position{root_, 0});
  KORNIX_ASSERT(path_.size() <= MaxHeight, "index tree 1: one position for each level");
}

// ---- removing ----

int IndexTree::remove(std::string_view key, std::int32_t record) {
  if (key.size() != static_cast<std::size_t>(geometry_.keyLength)) return status::WrongKeyLength;
  return guarded([&] {
    current_ = false;
    seek(key, false);
    if (!settle()) return status::KeyNotFound;
    // Equal keys may run on into further leaves, so the walk goes on until the record number fits
    // or the key changes.
    for (;;) {
      const NodeReader node = leaf();
      const int index = path_.back().index;
      if (order_.compare(node.key(index), key) != 0) return status::KeyNotFound;
      if (node.record(index) == record) break;
      if (!advance()) return status::KeyNotFound;
    }
    removeAtPath();
    commit();
    return status::Ok;
  });
}

void IndexTree::removeAtPath() {
  const Position at = path_.back();
  NodeWriter node = writer(at.page);
  // Taken before the erase changes the count. Only losing the largest entry can leave a key above
  // out of date.
  const bool wasLargest = at.index == node.count() - 1;
  node.erase(at.index);
  if (height() == 1) return;
  if (node.count() == 0) return removeChild(height() - 2);
  if (wasLargest) setSubtreeLargest(height() - 1, node.lastKey());
}

// The largest key under the page at `level` became `key`: the separator above that names it follows.
void IndexTree::setSubtreeLargest(int level, std::string_view key) {
  // The key for a subtree stands at the nearest level where the path is not in the last child. On
  // the tree's right edge there is none, and nothing is written.
  while (level-- > 0) {
    const Position at = path_[static_cast<std::size_t>(level)];
    if (at.index < reader(at.page).count()) {
      writer(at.page).setKey(at.index, key);
      return;
    }
  }
}

// Removes the child the path goes through from the page at `level`; its subtree is empty now.
void IndexTree::removeChild(int level) {
  const Position at = path_[static_cast<std::size_t>(level)];
  NodeWriter node = writer(at.page);
  if (at.index < node.count()) {
    node.erase(at.index);
  } else {
    // The last child has no key of its own. The key before it bounds the child that is last from
    // now on, so it leaves this page and moves up as the subtree's largest.
    separator_.assign(node.lastKey());
    node.dropLastChild();
    setSubtreeLargest(level, separator_);
  }
  // An interior page without keys is read as an empty leaf by some readers: give it a key or fold it away.
  while (writer(path_[static_cast<std::size_t>(level)].page).count() == 0) {
    if (level == 0) {
      root_ = reader(root_).child(0);
      path_.erase(path_.begin());
      return;
    }
    if (!mendEmptyInterior(level)) return;
    --level;
  }
}

NodeWriter IndexTree::interiorWriter(std::uint32_t page) {
  NodeWriter node = writer(page);
  // A sibling is not on the path, so descend() has not checked it; a leaf here means unequal
  // depths.
  if (node.isLeaf()) damaged();
  return node;
}

// The page at `level` has one child and no key. Moves that child into a sibling when the sibling has room
// (the parent loses a key: true), else takes one child over from the sibling (false).
bool IndexTree::mendEmptyInterior(int level) {
  NodeWriter empty = writer(path_[static_cast<std::size_t>(level)].page);
  const std::uint32_t only = empty.child(0);
  NodeWriter parent = writer(path_[static_cast<std::size_t>(level) - 1].page);
  const int at = path_[static_cast<std::size_t>(level) - 1].index;
  // The sibling is to gain one key, so it may hold at most one fewer than the limit: 8 when the
  // limit is 9.
  const int roomy = geometry_.maxInteriorKeys() - 1;
  if (at > 0) {
    const std::uint32_t leftPage = parent.child(at - 1);
    NodeWriter left = interiorWriter(leftPage);
    const int count = left.count();
    if (count <= roomy) {
      // The parent's key between the two pages comes down to bound the left page's former last
      // child, and `only` goes behind it. Erasing that key also takes out the pointer to the left
      // page, so setChild() puts it back over the emptied one: children P, L, E, Q become P, L, Q.
      left.insert(count, left.child(count), 0, parent.key(at - 1));
      left.setChild(count + 1, only);
      parent.erase(at - 1);
      parent.setChild(at - 1, leftPage);
      return true;
    }
    // The left page's last child moves here under the parent's key; the left page's own last key,
    // copied before it is dropped, takes that key's place in the parent.
    empty.insert(0, left.child(count), 0, parent.key(at - 1));
    separator_.assign(left.lastKey());
    left.dropLastChild();
    parent.setKey(at - 1, separator_);
    // The moved child is now in this page and gone from the sibling; a file with only the
    // sibling's change would have it in neither.
    file_.writeFirst(path_[static_cast<std::size_t>(level)].page);
    return false;
  }
  if (parent.count() == 0) return false;
  NodeWriter right = interiorWriter(parent.child(1));
  if (right.count() <= roomy) {
    right.insert(0, only, 0, parent.key(0));
    parent.erase(0);
    return true;
  }
  // The same from the other side: the right page's first child comes over, and its key must reach
  // the parent before right.erase(0) removes it.
  empty.insert(0, only, 0, parent.key(0));
  empty.setChild(1, right.child(0));
  parent.setKey(0, right.key(0));
  right.erase(0);
  file_.writeFirst(path_[static_cast<std::size_t>(level)].page);
  return false;
}

}  // namespace kornix::ndx
