/*
 * Judges a node page's count, children and key order, and edits pages in place in the caller's
 * buffer. Callers must ensure a valid index and room for the entry before an edit. insert and
 * erase size their moves from the stored count, so it changes only after the bytes have moved.
 */
#include "ndx/node_page.h"

#include <cstring>

namespace kornix::ndx {

bool NodeReader::isSound(std::uint32_t totalPages) const {
  const int n = count();
  // Checked first, because a count too large would send the child reads below past the page.
  if (n < 0 || n > geometry_->keysPerPage) return false;
  if (isLeaf()) {
    for (int i = 1; i < n; ++i) {
      if (child(i) != 0) return false;
    }
    return true;
  }
  for (int i = 0; i <= n; ++i) {
    const std::uint32_t page = child(i);
    if (page == 0 || page >= totalPages) return false;
  }
  return true;
}

bool NodeReader::keysInOrder(const KeyOrder& order) const {
  for (int i = 1; i < count(); ++i) {
    if (order.compare(key(i - 1), key(i)) > 0) return false;
  }
  return true;
}

int NodeWriter::usedBytes(int count) const {
  // The bytes after the last entry hold an interior page's last child; a leaf's are simply kept with it.
  const int number = geometry().numberWidth();
  // With a 4-byte count, 4-byte numbers and 127-byte groups, 4 entries end at 512; adding a child
  // gives 516, beyond a capacity of 512, so 512 is returned.
  const int withLastChild = geometry().countWidth() + count * geometry().groupLength + number;
  return withLastChild <= capacity_ ? withLastChild : withLastChild - number;
}

void NodeWriter::setKey(int i, std::string_view key) {
  std::memcpy(mutableEntry(i) + 2 * geometry().numberWidth(), key.data(), key.size());
}

void NodeWriter::insert(int i, std::uint32_t child, std::int32_t record, std::string_view key) {
  const int n = count();
  const int group = geometry().groupLength;
  std::uint8_t* at = mutableEntry(i);
  const int number = geometry().numberWidth();
  std::memmove(at + group, at, static_cast<std::size_t>(usedBytes(n) - (geometry().countWidth() + i * group)));
  // setKey writes just the key's own bytes, so the rest of the group must not keep the old
  // entry's.
  std::memset(at, 0, static_cast<std::size_t>(group));
  storeNumber(at, number, child);
  storeNumber(at + number, number, static_cast<std::uint32_t>(record));
  setKey(i, key);
  setCount(n + 1);
}

void NodeWriter::appendToLeaf(std::int32_t record, std::string_view key) {
  const int n = count();
  // The child number is left unwritten: the zero already there marks a leaf entry.
  storeNumber(mutableEntry(n) + geometry().numberWidth(), geometry().numberWidth(), static_cast<std::uint32_t>(record));
  setKey(n, key);
  setCount(n + 1);
}

void NodeWriter::erase(int i) {
  const int n = count();
  const int group = geometry().groupLength;
  const int end = usedBytes(n);
  std::uint8_t* at = mutableEntry(i);
  std::memmove(at, at + group, static_cast<std::size_t>(end - (geometry().countWidth() + (i + 1) * group)));
  std::memset(bytes_ + end - group, 0, static_cast<std::size_t>(group));
  setCount(n - 1);
}

void NodeWriter::dropLastChild() {
  const int n = count();
  // Saved first, as erase drops this child: children A, B, C become A, C, then A, B.
  const std::uint32_t newLast = child(n - 1);
  erase(n - 1);
  setChild(n - 1, newLast);
}

void NodeWriter::assign(const NodeReader& source, int from, int count, bool withLastChild) {
  // This wipes the whole buffer, so the source must lie in another one.
  clear();
  const int group = geometry().groupLength;
  const int bytes = count * group + (withLastChild ? geometry().numberWidth() : 0);
  std::memcpy(mutableEntry(0), source.entryBytes(from), static_cast<std::size_t>(bytes));
  setCount(count);
}

void NodeWriter::clear() { std::memset(bytes_, 0, static_cast<std::size_t>(capacity_)); }

}  // namespace kornix::ndx
