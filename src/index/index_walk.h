#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "index/index_set.h"

namespace kornix::index {

// Steps through one member of the index set for an indexed search or a listing, keeping the key and the
// record number of the last successful step (`IndexStep` replaces both on success and keeps them on failure).
// Every step leaves its status in the set's `IndexStatus`. Draws nothing.
class IndexWalk {
 public:
  IndexWalk(IndexSet& set, int member) : set_(set), member_(member) {}

  int member() const { return member_; }
  std::int32_t record() const { return record_; }
  const std::string& key() const { return key_; }

  // The first entry in key order.
  int first();
  // The first entry whose key begins with `key`; 122 when there is none.
  int find(std::string_view key);
  // The entry after (or before) the current one; 123 past the end.
  int next();
  int previous();

 private:
  int step(int mode);

  IndexSet& set_;
  int member_;
  std::string key_;
  std::int32_t record_ = 0;
};

}  // namespace kornix::index
