#include "ndx/tree_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ndx/geometry.h"

namespace kornix::ndx {
namespace {

// Deeper than any tree of 2^32 pages can be: a deeper path is a loop through pages that are each met once.
constexpr int DeepestTree = 40;

// Joins the 8 bytes from the last to the first, as the lowest byte is stored first: 00 00 00 00 00
// 00 F0 3F gives 1.0.
double numberOf(std::string_view key) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(key[static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(bits);
}

using PageBytes = std::array<std::uint8_t, PageSize>;

// What a file that is not a plain file is, for the message that refuses it.
std::string kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// The pages a walk has reached, a bit each, kept in blocks of 4096 pages that are made as pages in them are
// reached: a sparse file whose few pages lie far apart costs a block for each page reached, no more.
class SeenPages {
 public:
  // Marks the page; false when it was marked before.
  bool mark(std::uint32_t page) {
    std::vector<bool>& block = blocks_[page / BlockPages];
    if (block.empty()) block.resize(BlockPages);
    if (block[page % BlockPages]) return false;
    block[page % BlockPages] = true;
    return true;
  }

 private:
  static constexpr std::uint32_t BlockPages = 4096;
  std::unordered_map<std::uint32_t, std::vector<bool>> blocks_;
};

// Reads the file a page at a time, as the walk reaches the pages: memory for one page a level of the tree and
// the pages reached, however large the file.
class TreeWalk {
 public:
  TreeWalk(int fd, std::uint64_t size, TreeCheck& check, const EntryVisitor& visit)
      : fd_(fd), size_(size), check_(check), visit_(visit) {}

  void run() {
    if (size_ < 2 * PageSize || size_ % PageSize != 0) {
      problem("file size " + std::to_string(size_) + " is not a whole number of pages");
      return;
    }
    PageBytes headerPage{};
    if (!readPage(0, headerPage)) return;
    const std::uint8_t* header = headerPage.data();
    const std::uint32_t root = loadU32(header);
    total_ = loadU32(header + 4);
    keyLength_ = loadU16(header + 12);
    keysPerPage_ = loadU16(header + 14);
    numeric_ = loadU16(header + 16) == NumericKeyType;
    group_ = loadU16(header + 18);
    check_.keyLength = static_cast<int>(keyLength_);
    check_.keyType = loadU16(header + 16);
    if (std::uint64_t{total_} * PageSize != size_) {
      problem("total pages " + std::to_string(total_) + " disagrees with the file size");
    }
    if (keyLength_ < 1 || keyLength_ > MaxKeyLength || group_ != static_cast<std::size_t>(groupLengthFor(
                                                                      static_cast<int>(keyLength_))) ||
        loadU16(header + 20) != 0 || header[22] != 0) {
      problem("bad key length or group length in the header");
      return;
    }
    if (keysPerPage_ < 1 || 4 + keysPerPage_ * group_ + 4 > PageSize) {
      problem("bad keys per page in the header");
      return;
    }
    if (root < 1 || root >= pagesInFile()) {
      problem("root page " + std::to_string(root) + " outside the file");
      return;
    }
    root_ = root;
    walk(root, 0);
    check_.height = leafDepth_ ? *leafDepth_ + 1 : 0;
  }

 private:
  // Page numbers are 32 bits: pages beyond them are no part of any tree.
  std::uint32_t pagesInFile() const {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size_ / PageSize, 0xFFFFFFFFu));
  }
  void problem(std::string text) { check_.problems.push_back(std::move(text)); }
  bool readPage(std::uint32_t number, PageBytes& page) {
    std::size_t done = 0;
    while (done < PageSize) {
      const ssize_t got = ::pread(fd_, page.data() + done, PageSize - done,
                                  static_cast<off_t>(std::uint64_t{number} * PageSize + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        problem("page " + std::to_string(number) + " cannot be read" +
                (got < 0 ? std::string(": ") + std::strerror(errno) : std::string(": the file ends before it")));
        return false;
      }
      done += static_cast<std::size_t>(got);
    }
    return true;
  }
  const std::uint8_t* entry(const PageBytes& page, int i) const {
    return page.data() + 4 + static_cast<std::size_t>(i) * group_;
  }
  std::string_view key(const PageBytes& page, int i) const {
    return {reinterpret_cast<const char*>(entry(page, i) + 8), keyLength_};
  }
  bool less(std::string_view a, std::string_view b) const { return numeric_ ? numberOf(a) < numberOf(b) : a < b; }

  // The key is a view into `file_`, which goes away with the walk, so a visitor that keeps keys
  // has to copy them.
  void take(std::string_view key, std::int32_t record) {
    if (visit_) {
      visit_(key, record);
    } else {
      check_.entries.push_back({std::string(key), record});
    }
  }

  // Walks the subtree of `page`; answers its largest key (empty for an empty or unreadable subtree).
  std::string walk(std::uint32_t page, int depth) {
    const std::string where = "page " + std::to_string(page) + ": ";
    if (page < 1 || page >= total_ || page >= pagesInFile()) {
      problem(where + "child outside the file");
      return {};
    }
    if (!seen_.mark(page)) {
      problem(where + "reached twice");
      return {};
    }
    if (depth > DeepestTree) {
      problem(where + "deeper than any tree");
      return {};
    }
    PageBytes bytes{};
    if (!readPage(page, bytes)) return {};
    const int count = static_cast<int>(loadU32(bytes.data()));
    if (loadU32(entry(bytes, 0)) == 0) return walkLeaf(page, bytes, depth, count, where);

    if (count < 1 || count > keysPerPage_ - 1) {
      problem(where + "interior key count " + std::to_string(count));
      if (count < 0 || count > keysPerPage_) return {};
    }
    std::string largest;
    for (int i = 0; i <= count; ++i) {
      largest = walk(loadU32(entry(bytes, i)), depth + 1);
      if (i == count) break;
      if (loadU32(entry(bytes, i) + 4) != 0) problem(where + "record number in an interior entry");
      if (largest != key(bytes, i)) {
        problem(where + "separator " + std::to_string(i) + " is not the largest key of its subtree");
      }
    }
    return largest;
  }

  std::string walkLeaf(std::uint32_t page, const PageBytes& bytes, int depth, int count, const std::string& where) {
    if (leafDepth_ && *leafDepth_ != depth) problem(where + "leaf at another depth");
    leafDepth_ = depth;
    if (count > keysPerPage_ || count < 0 || (count < 1 && page != root_)) {
      problem(where + "leaf key count " + std::to_string(count));
    }
    const int kept = std::min(std::max(count, 0), keysPerPage_);
    for (int i = 0; i < kept; ++i) {
      if (loadU32(entry(bytes, i)) != 0) problem(where + "child in a leaf");
      const std::string_view current = key(bytes, i);
      if (last_ && less(current, *last_)) problem(where + "keys out of order");
      last_ = std::string(current);
      take(current, static_cast<std::int32_t>(loadU32(entry(bytes, i) + 4)));
    }
    return kept > 0 ? std::string(key(bytes, kept - 1)) : std::string{};
  }

  int fd_;
  std::uint64_t size_;
  TreeCheck& check_;
  const EntryVisitor& visit_;
  std::uint32_t total_ = 0;
  std::uint32_t root_ = 0;
  std::size_t keyLength_ = 0;
  std::size_t group_ = 0;
  int keysPerPage_ = 0;
  bool numeric_ = false;
  SeenPages seen_;
  std::optional<int> leafDepth_;
  std::optional<std::string> last_;
};

}  // namespace

TreeCheck checkTree(const std::filesystem::path& index) { return checkTree(index, EntryVisitor{}); }

TreeCheck checkTree(const std::filesystem::path& index, const EntryVisitor& visit) {
  TreeCheck check;
  // Without blocking: a FIFO in the index's place is refused, not waited on.
  const int fd = ::open(index.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    check.problems.push_back(std::string("cannot be read: ") + std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return check;
  }
  if (!S_ISREG(info.st_mode)) {
    check.problems.push_back("is " + kindOf(info.st_mode) + ", not an index file");
  } else {
    TreeWalk(fd, static_cast<std::uint64_t>(info.st_size), check, visit).run();
  }
  ::close(fd);
  return check;
}

}  // namespace kornix::ndx
