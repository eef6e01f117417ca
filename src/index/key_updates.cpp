/*
 * Removal and addition both visit the members in order and stop at the first real failure, leaving
 * the changes already made to earlier members in place.
 */
#include "index/key_updates.h"

#include "index/index_keys.h"

namespace kornix::index {

namespace {

// A member's key: the field cut to the key length.
std::string memberKey(const EntryKeys& keys, int member) {
  // A shorter field is passed on as it is, without padding.
  return keys[static_cast<std::size_t>(member - 1)].substr(0, IndexSet::KeyLength);
}

}  // namespace

Removal removeOldKeys(IndexSet& indexes, const EntryKeys& keys, std::int32_t record) {
  Removal removal;
  for (int member = 1; member <= IndexSet::Members; ++member) {
    indexes.indexStatus = indexes.engine().remove(indexes.member(member).handle, memberKey(keys, member), record);
    if (indexes.indexStatus == ndx::status::Ok) continue;
    if (indexes.indexStatus == ndx::status::KeyNotFound) {
      // The miss is reported apart from status, which stays 0 for it.
      removal.keyNotFound = true;
      continue;
    }
    removal.status = indexes.indexStatus;
    break;
  }
  return removal;
}

int addEntryKeys(IndexSet& indexes, const EntryKeys& keys, std::int32_t record) {
  for (int member = 1; member <= IndexSet::Members; ++member) {
    const std::string key = memberKey(keys, member);
    // Skipping makes no engine call, so indexStatus keeps its earlier value, even when all three
    // keys are blank.
    if (isBlankKey(key)) continue;
    indexes.indexStatus = indexes.engine().add(indexes.member(member).handle, key, record);
    if (indexes.indexStatus != ndx::status::Ok) return indexes.indexStatus;
  }
  return ndx::status::Ok;
}

}  // namespace kornix::index
