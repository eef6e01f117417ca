#pragma once

#include <cstdint>
#include <string_view>

#include "ndx/geometry.h"
#include "ndx/key_order.h"

namespace kornix::ndx {

// Reads one node page: a key count, then entries of (child page, record number, key); an interior page has
// one child more than keys, the last one alone at the end. Leaf entries have child 0.
class NodeReader {
 public:
  NodeReader(const std::uint8_t* bytes, const Geometry& geometry) : bytes_(bytes), geometry_(&geometry) {}

  int count() const { return static_cast<int>(loadNumber(bytes_, geometry_->countWidth())); }
  // Only interior pages point to a child from their first entry.
  bool isLeaf() const { return child(0) == 0; }
  std::uint32_t child(int i) const { return loadNumber(entryBytes(i), geometry_->numberWidth()); }
  std::int32_t record(int i) const {
    return static_cast<std::int32_t>(loadNumber(entryBytes(i) + geometry_->numberWidth(), geometry_->numberWidth()));
  }
  std::string_view key(int i) const {
    return {reinterpret_cast<const char*>(entryBytes(i) + 2 * geometry_->numberWidth()),
            static_cast<std::size_t>(geometry_->keyLength)};
  }
  std::string_view lastKey() const { return key(count() - 1); }
  const std::uint8_t* entryBytes(int i) const {
    return bytes_ + geometry_->countWidth() + i * geometry_->groupLength;
  }
  // Number of children (interior) or entries (leaf): the positions a path can stand on.
  int positions() const { return isLeaf() ? count() : count() + 1; }

  // Whether the page is sound for a file of `totalPages` pages: a count that fits, children inside the file
  // in interior pages and none in leaves.
  bool isSound(std::uint32_t totalPages) const;
  // Whether the page's keys stand in `order`, equal keys side by side (of a page that is sound).
  bool keysInOrder(const KeyOrder& order) const;

 protected:
  const Geometry& geometry() const { return *geometry_; }

 private:
  const std::uint8_t* bytes_;
  const Geometry* geometry_;
};

// Changes one node page in a buffer that holds at least `capacity` bytes (a split works on a buffer with room
// for one entry more than a page).
class NodeWriter : public NodeReader {
 public:
  NodeWriter(std::uint8_t* bytes, const Geometry& geometry, int capacity = PageSize)
      : NodeReader(bytes, geometry), bytes_(bytes), capacity_(capacity) {}

  void setCount(int count) { storeNumber(bytes_, geometry().countWidth(), static_cast<std::uint32_t>(count)); }
  void setChild(int i, std::uint32_t page) { storeNumber(mutableEntry(i), geometry().numberWidth(), page); }
  void setKey(int i, std::string_view key);
  // Inserts an entry at `i`, moving the later entries (and an interior page's last child) up.
  void insert(int i, std::uint32_t child, std::int32_t record, std::string_view key);
  // Appends a leaf entry after the last one, into a page whose bytes from there on are zero (a cleared page
  // filled from its start): what insert does at the end, without moving or clearing anything.
  void appendToLeaf(std::int32_t record, std::string_view key);
  // Removes entry `i` with its child, moving the later entries (and an interior page's last child) down.
  void erase(int i);
  // Removes an interior page's last child and its last key, so that the child before becomes the last one.
  void dropLastChild();
  // Copies `count` entries starting at `from` of `source` to the start of this (cleared) page, with the child
  // that follows them when `withLastChild`.
  void assign(const NodeReader& source, int from, int count, bool withLastChild);
  void clear();

 private:
  std::uint8_t* mutableEntry(int i) { return bytes_ + geometry().countWidth() + i * geometry().groupLength; }
  int usedBytes(int count) const;

  std::uint8_t* bytes_;
  int capacity_;
};

}  // namespace kornix::ndx
