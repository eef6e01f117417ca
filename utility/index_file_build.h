#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/own_file.h"
#include "ndx/bulk_build.h"
#include "utility/sortable_key.h"

namespace kornix::utility {

// A member's index file written anew in bulk, from keys handed over in index order, under a temporary name of
// the program's own (the file's name with ".new"), made durable, then renamed into the member's place. A build
// dropped before that takes its temporary file with it.
class IndexFileBuild {
 public:
  // `member` 1, 2 or 3 (TITLE, STAR(s), DIRECTOR). Raises PlatformError when the temporary file cannot be
  // created.
  IndexFileBuild(std::string path, int member);
  ~IndexFileBuild();
  IndexFileBuild(const IndexFileBuild&) = delete;
  IndexFileBuild& operator=(const IndexFileBuild&) = delete;

  // Statuses of ndx/index_engine.h.
  int add(std::string_view key, std::int32_t record) { return builder_.add(key, record); }
  int add(const SortableKey& key);
  // Writes the rest and makes the file durable (raises PlatformError when that fails); answers the status.
  int finish();
  // Renames the file into the member's place; durable once the directory is flushed. Raises PlatformError.
  void install();

 private:
  std::string path_;
  console::OwnFile file_;
  ndx::BulkBuilder builder_;
};

}  // namespace kornix::utility
