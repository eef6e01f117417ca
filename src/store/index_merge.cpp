/*
 * Rewrites three index files, merging the entries each holds with new keys. Each Merge sorts its
 * additions, walks the original tree and feeds both streams to its own IndexFileBuild, relying on
 * the walk to hand over entries in index order. The merges share no state, so they can run side by
 * side; installing waits until runSideBySide() has returned.
 */
#include "store/index_merge.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <functional>

#include "ndx/index_engine.h"
#include "ndx/status_text.h"
#include "ndx/tree_check.h"
#include "platform/explained_failure.h"
#include "platform/side_by_side.h"
#include "store/index_file_build.h"

namespace kornix::store {

namespace {

// One member written anew: the keys of its file and the new ones, in index order.
struct Merge {
  Merge(IndexAddition& toAdd, int number) : addition(toAdd), member(number) {}

  IndexAddition& addition;
  int member;
  std::optional<IndexFileBuild> build;
  int status = ndx::status::Ok;
  std::string damage;

  // Raises what failed, naming the file.
  void run() {
    platform::onFile(addition.fileName, [this] { merge(); });
    // Tested before the status, which may still be Ok when merge() gave up on a damaged original.
    if (!damage.empty())
      throw platform::ExplainedFailure(addition.fileName + " is damaged: " + damage + " (rebuild the indexes)");
    if (status != ndx::status::Ok) {
      throw platform::ExplainedFailure(addition.fileName + ": could not be written: " + ndx::indexStatusText(status));
    }
  }

 private:
  void merge() {
    try {
      std::vector<SortableKey>& keys = addition.keys;
      std::sort(keys.begin(), keys.end(), inIndexOrder);
      build.emplace(addition.path, member, IndexFileBuild::Written::InPlace);
      std::size_t next = 0;
      std::array<char, index::IndexSet::KeyLength> newKey;
      // Adds the pending keys smaller than `key` and stops at the first equal or greater one. With
      // new keys A, B and stored B, C: A goes in before the stored B, the new B only when C
      // arrives, so behind its equal.
      const auto addNewKeysBefore = [&](std::string_view key) {
        for (; status == ndx::status::Ok && next < keys.size(); ++next) {
          keys[next].copyKeyTo(newKey.data());
          if (std::memcmp(newKey.data(), key.data(), newKey.size()) >= 0) return;
          status = build->add(keys[next]);
        }
      };
      const ndx::TreeCheck check = ndx::checkTree(addition.original, [&](std::string_view key, std::int32_t record) {
        addNewKeysBefore(key);
        if (status == ndx::status::Ok) status = build->add(key, record);
      });
      // The verdict comes after the walk, with entries already added; returning before finish()
      // leaves the build uninstalled, so its destructor removes the file.
      if (!check.sound()) {
        damage = check.problems.front();
        return;
      }
      // New keys not smaller than the last stored one are still pending; for an empty original
      // that is all of them.
      for (; status == ndx::status::Ok && next < keys.size(); ++next) status = build->add(keys[next]);
      if (status == ndx::status::Ok) status = build->finish();
    } catch (const std::bad_alloc&) {
      status = ndx::status::NoMemory;
    }
  }
};

}  // namespace

void addKeysInBulk(std::array<IndexAddition, index::IndexSet::Members>& additions) {
  std::array<Merge, index::IndexSet::Members> merges{Merge(additions[0], 1), Merge(additions[1], 2),
                                                     Merge(additions[2], 3)};
  std::vector<std::function<void()>> runs;
  for (Merge& merge : merges) runs.push_back([&merge] { merge.run(); });
  platform::runSideBySide(std::move(runs));
  for (Merge& merge : merges) merge.build->install();
}

}  // namespace kornix::store
