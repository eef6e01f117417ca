#include "ndx/bulk_build.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "ndx/header_codec.h"
#include "ndx/index_engine.h"
#include "ndx/index_fault.h"
#include "ndx/node_page.h"
#include "ndx/write_behind.h"

namespace kornix::ndx {
namespace {

constexpr std::size_t PagesPerWrite = 256;

// A written page as its parent sees it.
struct Child {
  std::uint32_t page;
  // Becomes the key beside this page in its parent, or is passed further up when the page is its
  // parent's last child.
  std::string largest;
};

// The pages of one interior level that are not written yet. The last full page is kept back until the level
// ends, so that a last page left with a single child can take one over from it.
struct Level {
  std::vector<Child> previous;
  std::vector<Child> current;
};

}  // namespace

struct BulkBuilder::Impl {
  IndexLayout layout;
  Geometry geometry;
  int fd = -1;
  bool ownsFile = true;
  int failure = status::Ok;
  bool finished = false;
  Page leaf{};
  std::vector<Level> levels;
  std::vector<std::uint8_t> pending;  // written pages not yet handed to the file
  std::uint32_t pendingFirst = 1;
  std::uint32_t nextPage = 1;
  std::optional<WriteBehind> writer;  // made with the first pages to write

  // Closes the file when it is the builder's own; false when that fails.
  bool closeFile() {
    writer.reset();
    const int owned = ownsFile ? std::exchange(fd, -1) : -1;
    fd = -1;
    return owned < 0 || ::close(owned) == 0;
  }

  // An interior page has one child more than it has keys.
  std::size_t childrenPerPage() const { return static_cast<std::size_t>(geometry.maxInteriorKeys()) + 1; }

  std::uint32_t writePage(const Page& page) {
    pending.insert(pending.end(), page.begin(), page.end());
    // The number is taken before the flush, because flushPending uses nextPage as the start of the
    // next batch.
    const std::uint32_t number = nextPage++;
    if (pending.size() >= PagesPerWrite * PageSize) flushPending();
    return number;
  }

  // Hands the pending pages to the writer, which writes them while the next ones are made.
  void flushPending() {
    if (!writer) writer.emplace(fd);
    if (const int error = writer->write(pending, std::uint64_t{pendingFirst} * PageSize)) throwErrno(error);
    pendingFirst = nextPage;
  }

  void writeLeaf() {
    NodeWriter node(leaf.data(), geometry);
    // The last key is copied into a string of its own before clear empties the page for the next
    // leaf.
    const Child written{writePage(leaf), std::string(node.lastKey())};
    node.clear();
    push(0, written);
  }

  Child writeInterior(const std::vector<Child>& children) {
    Page page{};
    NodeWriter node(page.data(), geometry);
    // Children with largest keys 10, 20 and 30 give the keys 10 and 20; the last child is stored
    // without a key, and 30 goes up with the new page.
    const int keys = static_cast<int>(children.size()) - 1;
    for (int i = 0; i < keys; ++i) {
      const Child& child = children[static_cast<std::size_t>(i)];
      node.insert(i, child.page, 0, child.largest);
    }
    node.setChild(keys, children.back().page);
    return {writePage(page), children.back().largest};
  }

  void push(std::size_t level, Child child) {
    if (level == levels.size()) levels.emplace_back();
    // levels[level] is looked up afresh each time, because the nested push can grow the vector and
    // move its elements, which would leave a reference dangling.
    if (levels[level].current.size() == childrenPerPage()) {
      if (!levels[level].previous.empty()) {
        const Child written = writeInterior(levels[level].previous);
        push(level + 1, written);
      }
      levels[level].previous = std::move(levels[level].current);
      // A moved-from vector has no guaranteed content, so it is emptied explicitly.
      levels[level].current.clear();
    }
    levels[level].current.push_back(std::move(child));
  }

  // Writes what the levels still hold, bottom up; answers the root.
  std::uint32_t closeLevels() {
    for (std::size_t level = 0;; ++level) {
      // This reference is valid only until the pushes at the end of the loop body, which may grow
      // levels; both pages are therefore written before either is pushed.
      Level& open = levels[level];
      if (open.previous.empty() && level + 1 == levels.size()) {
        // A single child at the top needs no parent and is the root itself.
        if (open.current.size() == 1) return open.current.front().page;
        return writeInterior(open.current).page;
      }
      // A page with one child would have no key. With four children per page and nine children,
      // the first four are already written, the kept page holds four and the last one; moving one
      // over leaves three and two.
      if (open.current.size() == 1) {
        open.current.insert(open.current.begin(), std::move(open.previous.back()));
        open.previous.pop_back();
      }
      const Child previous = writeInterior(open.previous);
      const Child current = writeInterior(open.current);
      push(level + 1, previous);
      push(level + 1, current);
    }
  }

  // Leaves keep one entry free, so that the first key added later to a leaf of a rebuilt index fits without a
  // split (which would cost three more page writes).
  int leafFill() const { return geometry.keysPerPage > 2 ? geometry.keysPerPage - 1 : geometry.keysPerPage; }

  void add(std::string_view key, std::int32_t record) {
    NodeWriter node(leaf.data(), geometry);
    if (node.count() == leafFill()) writeLeaf();
    node.appendToLeaf(record, key);
  }

  void finish() {
    NodeWriter node(leaf.data(), geometry);
    if (node.count() == 0) {
      writePage(leaf);  // nothing was added: the root is an empty leaf
    } else {
      writeLeaf();
    }
    const std::uint32_t root = levels.empty() ? 1 : closeLevels();
    flushPending();
    const Page header = encodeHeader(layout, root, nextPage);
    pending.assign(header.begin(), header.end());
    pendingFirst = 0;
    flushPending();
    if (const int error = writer->wait()) throwErrno(error);
  }
};

BulkBuilder::BulkBuilder(IndexLayout layout, int fd, bool ownsFile) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.layout = std::move(layout);
  impl.fd = fd;
  impl.ownsFile = ownsFile;
  const int keyLength = impl.layout.keyLength;
  const int group = groupLengthFor(keyLength);
  impl.geometry = {keyLength, group, keysPerPageFor(group), impl.layout.keyType, NodeFormat::Dbase3};
  const bool numeric = impl.layout.keyType == NumericKeyType;
  // A bad key length is recorded, not thrown; add and finish answer it.
  if (keyLength < 1 || keyLength > MaxKeyLength || (numeric && keyLength != 8)) impl.failure = status::WrongKeyLength;
}

BulkBuilder::BulkBuilder(std::string path, IndexLayout layout) : BulkBuilder(std::move(layout), -1, true) {
  // Returning here keeps a bad layout from creating the file or emptying an existing one.
  if (impl_->failure != status::Ok) return;
  impl_->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (impl_->fd < 0) impl_->failure = statusFromErrno(errno);
}

BulkBuilder::BulkBuilder(int fd, IndexLayout layout) : BulkBuilder(std::move(layout), fd, false) {}

BulkBuilder::~BulkBuilder() { impl_->closeFile(); }

int BulkBuilder::add(std::string_view key, std::int32_t record) {
  Impl& impl = *impl_;
  if (impl.failure != status::Ok) return impl.failure;
  // A wrong length or a negative record refuses this entry alone: the failure is not kept, and
  // further entries can be added.
  if (key.size() != static_cast<std::size_t>(impl.geometry.keyLength)) return status::WrongKeyLength;
  if (record < 0) return status::NegativeRecord;
  try {
    impl.add(key, record);
  } catch (const IndexFault& fault) {
    impl.failure = fault.status;
  } catch (const std::bad_alloc&) {
    impl.failure = status::NoMemory;
  }
  return impl.failure;
}

int BulkBuilder::finish() {
  Impl& impl = *impl_;
  if (impl.failure != status::Ok) return impl.failure;
  if (impl.finished) return status::Ok;
  try {
    impl.finish();
    impl.finished = true;
  } catch (const IndexFault& fault) {
    impl.failure = fault.status;
  } catch (const std::bad_alloc&) {
    impl.failure = status::NoMemory;
  }
  // closeFile stands first in the test so that it runs after a failed build too; its own error
  // counts only when nothing failed before.
  if (!impl.closeFile() && impl.failure == status::Ok) impl.failure = statusFromErrno(errno);
  return impl.failure;
}

}  // namespace kornix::ndx
