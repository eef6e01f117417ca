/*
 * Streams keys in index order through a bulk builder into a staged file: add() feeds entries,
 * finish() completes the tree and syncs it, and install() settles the file in its place. Destroyed
 * before install(), the object removes its file.
 */
#include "store/index_file_build.h"

#include <array>

#include "index/index_keys.h"
#include "index/index_set.h"
#include "ndx/index_engine.h"
#include "platform/staged_file.h"

namespace kornix::store {

namespace {

ndx::IndexLayout memberLayout(int member) {
  ndx::IndexLayout layout;
  layout.keyLength = index::IndexSet::KeyLength;
  layout.expression = index::keyExpression(member);
  return layout;
}

}  // namespace

// Names are taken from path_, as `path` is already moved from; builder_ needs file_'s descriptor,
// so file_ must stay declared before it.
IndexFileBuild::IndexFileBuild(std::string path, int member, Written written)
    : path_(std::move(path)),
      written_(written),
      file_(platform::StagedFile::create(written == Written::InPlace ? path_ : platform::temporaryNameFor(path_))),
      builder_(file_.descriptor(), memberLayout(member)) {}

IndexFileBuild::~IndexFileBuild() {
  if (!installed_) file_.remove();
}

int IndexFileBuild::add(const SortableKey& key) {
  std::array<char, index::IndexSet::KeyLength> bytes;
  key.copyKeyTo(bytes.data());
  return builder_.add({bytes.data(), bytes.size()}, key.record);
}

int IndexFileBuild::finish() {
  const int status = builder_.finish();
  if (status == ndx::status::Ok) file_.sync();
  return status;
}

void IndexFileBuild::install() {
  // Written in place, the file already has its name; only the flag changes, which keeps the
  // destructor from removing it.
  if (written_ == Written::UnderTemporaryName) file_.renameOver(path_);
  installed_ = true;
}

}  // namespace kornix::store
