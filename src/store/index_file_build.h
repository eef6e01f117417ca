#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ndx/bulk_build.h"
#include "platform/staged_file.h"
#include "store/sortable_key.h"

namespace kornix::store {

// A member's index file written anew in bulk, from keys handed over in index order, made durable, then put in
// the member's place. Written either under a temporary name of the program's own (the file's name with
// ".new") and renamed over the member's file, or in the member's place itself, where nothing may stand (a
// change keeps the old file aside in its journal). A build dropped before it is put in place takes its file
// with it.
class IndexFileBuild {
 public:
  enum class Written { UnderTemporaryName, InPlace };

  // `member` 1, 2 or 3 (TITLE, STAR(s), DIRECTOR). Raises PlatformError when the file cannot be created.
  IndexFileBuild(std::string path, int member, Written written = Written::UnderTemporaryName);
  ~IndexFileBuild();
  IndexFileBuild(const IndexFileBuild&) = delete;
  IndexFileBuild& operator=(const IndexFileBuild&) = delete;

  // Statuses of ndx/index_engine.h.
  int add(std::string_view key, std::int32_t record) { return builder_.add(key, record); }
  int add(const SortableKey& key);
  // Writes the rest and makes the file durable (raises PlatformError when that fails); answers the status.
  int finish();
  // Puts the file in the member's place: renames it there, or keeps it where it was written. Durable once the
  // directory is flushed. Raises PlatformError.
  void install();

 private:
  std::string path_;
  Written written_;
  bool installed_ = false;
  platform::StagedFile file_;
  ndx::BulkBuilder builder_;
};

}  // namespace kornix::store
