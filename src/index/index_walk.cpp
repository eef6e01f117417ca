/*
 * All moves run through one engine step, which updates the key and record held here.
 */
#include "index/index_walk.h"

namespace kornix::index {

int IndexWalk::step(int mode) {
  set_.indexStatus = set_.engine().step(set_.member(member_).handle, key_, record_, mode);
  return set_.indexStatus;
}

int IndexWalk::first() { return step(ndx::stepmode::First); }

int IndexWalk::find(std::string_view key) {
  const std::string kept = key_;
  key_ = key;
  const int status = step(ndx::stepmode::Find);
  // The searched text was passed in through key_, so a miss must restore the key that belongs to
  // record_.
  if (status != ndx::status::Ok) key_ = kept;
  return status;
}

int IndexWalk::next() { return step(ndx::stepmode::Next); }

int IndexWalk::previous() { return step(ndx::stepmode::Previous); }

}  // namespace kornix::index
