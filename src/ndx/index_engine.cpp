/*
 * Keeps the open index trees in a fixed array and passes each operation to the tree its handle
 * names. A handle is the slot number plus one, so 0 names no index, and a slot is free when its
 * pointer is null. Opening normalises the name, resolves it to a path and lets IndexTree judge the
 * file. Writer, observer and hold setting are shared by all the trees.
 */
#include "ndx/index_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "ndx/index_fault.h"
#include "ndx/index_name.h"
#include "ndx/index_tree.h"

namespace kornix::ndx {

struct IndexEngine::Impl {
  PathResolver resolver;
  PageWriter writer;
  WriteBackObserver observer;
  bool holding = false;
  std::array<std::unique_ptr<IndexTree>, MaxOpenIndexes> trees;
  // Page reads of trees already closed, so that the total of pageReads() does not drop when a tree
  // goes.
  std::uint64_t closedPageReads = 0;

  IndexTree* treeOf(int handle) {
    if (handle < 1 || handle > MaxOpenIndexes) return nullptr;
    return trees[static_cast<std::size_t>(handle - 1)].get();
  }
  // Lets go of the index's file; what it held back is dropped with it.
  void closeTree(std::unique_ptr<IndexTree>& tree) {
    closedPageReads += tree->pageReads();
    tree.reset();
  }
};

IndexEngine::IndexEngine(PathResolver resolver, PageWriter writer) : impl_(std::make_unique<Impl>()) {
  impl_->resolver = std::move(resolver);
  impl_->writer = writer ? std::move(writer) : PageWriter(::pwrite);
}

IndexEngine::~IndexEngine() = default;

int IndexEngine::open(std::string_view name, int& handle, IndexHeader* header) {
  handle = 0;
  std::string normalised;
  if (!normaliseIndexName(name, normalised)) return status::BadName;
  auto& trees = impl_->trees;
  const auto free = std::find(trees.begin(), trees.end(), nullptr);
  // The slot is chosen before the file is touched, so a full table answers 4 without opening
  // anything.
  if (free == trees.end()) return status::TooManyOpen;
  std::string path = normalised;
  if (impl_->resolver) {
    const int resolved = impl_->resolver(normalised, path);
    if (resolved != status::Ok) return resolved;
  }
  // Without blocking: a FIFO in the index's place is refused below, not waited on.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return statusFromErrno(errno);
  Impl& impl = *impl_;
  // Looks the observer up at each call, so one set after the open is told as well. `path` is
  // copied because the local one ends with this call.
  PageFile::BeforeWriteBack beforeWriteBack = [&impl, path](std::uint64_t sizeBefore,
                                                            std::span<const OriginalPage> pages) {
    return impl.observer ? impl.observer(path, sizeBefore, pages) : 0;
  };
  const int opened = IndexTree::open(fd, impl_->writer, *free, header, std::move(beforeWriteBack));
  if (opened == status::Ok) {
    // Slot 0 gives handle 1. The tree also takes over the hold setting, or its changes would not
    // wait with the others'.
    handle = static_cast<int>(free - trees.begin()) + 1;
    (*free)->holdWriteBacks(impl_->holding);
  }
  return opened;
}

int IndexEngine::close(int& handle) {
  IndexTree* tree = impl_->treeOf(handle);
  if (!tree) return status::NotOpen;
  // Every change not held back is already written; closing only lets go of the file.
  impl_->closeTree(impl_->trees[static_cast<std::size_t>(handle - 1)]);
  handle = 0;
  return status::Ok;
}

int IndexEngine::add(int handle, std::string_view key, std::int32_t record) {
  IndexTree* tree = impl_->treeOf(handle);
  return tree ? tree->add(key, record) : status::NotOpen;
}

int IndexEngine::remove(int handle, std::string_view key, std::int32_t record) {
  IndexTree* tree = impl_->treeOf(handle);
  return tree ? tree->remove(key, record) : status::NotOpen;
}

int IndexEngine::step(int handle, std::string& key, std::int32_t& record, int mode) {
  IndexTree* tree = impl_->treeOf(handle);
  return tree ? tree->step(key, record, mode) : status::NotOpen;
}

void IndexEngine::observeWriteBacks(WriteBackObserver observer) { impl_->observer = std::move(observer); }

void IndexEngine::holdWriteBacks(bool on) {
  impl_->holding = on;
  for (auto& tree : impl_->trees) {
    if (!tree) continue;
    // Asked before the setting changes. closeTree() leaves the pointer null, so the loop must not
    // go on to use it.
    if (!on && tree->holdsWrites()) {
      impl_->closeTree(tree);
      continue;
    }
    tree->holdWriteBacks(on);
  }
}

bool IndexEngine::isOpen(int handle) const { return impl_->treeOf(handle) != nullptr; }

int IndexEngine::writeHeldBacks(int& failed) {
  failed = 0;
  for (std::size_t k = 0; k < impl_->trees.size(); ++k) {
    if (!impl_->trees[k]) continue;
    // Stops at the first failure: the lower slots are done by then, the later ones are not tried.
    if (const int error = impl_->trees[k]->writeHeld()) {
      failed = static_cast<int>(k) + 1;
      return error;
    }
  }
  return 0;
}

int IndexEngine::sync(int handle) {
  IndexTree* tree = impl_->treeOf(handle);
  // Answers an errno, not a status, so a closed handle gives EBADF here rather than 104.
  return tree ? tree->sync() : EBADF;
}

void IndexEngine::startSync(int handle) noexcept {
  if (IndexTree* tree = impl_->treeOf(handle)) tree->startSync();
}

std::uint64_t IndexEngine::pageReads() const {
  std::uint64_t reads = impl_->closedPageReads;
  for (const auto& tree : impl_->trees) {
    if (tree) reads += tree->pageReads();
  }
  return reads;
}

}  // namespace kornix::ndx
