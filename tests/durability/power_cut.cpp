/*
 * Replays recorded disk ops over a directory's starting files, to give the files as the run had
 * them or as a power cut could leave them. The constructor resolves each op's name to a file
 * number, its incarnation, so that a write still reaches its own file when an earlier creation or
 * rename is lost. Full states replay from the nearest checkpoint; cut states also skip the pending
 * ops that the caller did not keep. The methods change nothing after construction, so positions
 * may be asked for in any order.
 */
#include "durability/power_cut.h"

#include <algorithm>
#include <set>

namespace kornix::testing {
namespace {

// stateAt() replays at most 63 ops past a checkpoint. Each checkpoint copies every file's bytes,
// so a smaller interval costs memory.
constexpr std::size_t CheckpointEvery = 64;

}  // namespace

PowerCutLog::PowerCutLog(Files initial, std::vector<DiskOp> ops)
    : ops_(std::move(ops)), incarnation_(ops_.size(), -1), createdAs_(ops_.size(), -1) {
  State start;
  int next = 0;
  for (auto& [name, bytes] : initial) {
    start.names[name] = next;
    start.contents[next++] = std::move(bytes);
  }
  std::map<std::string, int> current = start.names;
  const auto incarnationOf = [&](const std::string& name) {
    const auto [found, isNew] = current.try_emplace(name, next);
    if (isNew) ++next;
    return found->second;
  };
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    const DiskOp& op = ops_[i];
    switch (op.kind) {
      case DiskOp::Kind::Write:
      case DiskOp::Kind::Truncate:
      case DiskOp::Kind::Sync: incarnation_[i] = incarnationOf(op.name); break;
      case DiskOp::Kind::Create:
        createdAs_[i] = next;
        // Takes a new number even if the name was used before: if A is the sole file, numbered 0,
        // removing and creating it again makes it 1, and the old bytes stay apart.
        current[op.name] = next++;
        break;
      case DiskOp::Kind::Unlink:
        incarnation_[i] = incarnationOf(op.name);
        current.erase(op.name);
        break;
      case DiskOp::Kind::Rename:
        incarnation_[i] = incarnationOf(op.name);
        current[op.to] = incarnation_[i];
        if (op.to != op.name) current.erase(op.name);
        break;
      case DiskOp::Kind::Link:
        incarnation_[i] = incarnationOf(op.name);
        // Both names share one number, so a write through either shows under both.
        current[op.to] = incarnation_[i];
        break;
      case DiskOp::Kind::SyncDirectory:
      case DiskOp::Kind::KeyWait: break;
    }
  }
  checkpoints_.emplace(0, start);
  for (std::size_t position = CheckpointEvery; position <= ops_.size(); position += CheckpointEvery) {
    State state = checkpoints_.rbegin()->second;
    for (std::size_t i = position - CheckpointEvery; i < position; ++i) apply(i, state);
    checkpoints_.emplace(position, std::move(state));
  }
}

bool PowerCutLog::isDirectoryChange(const DiskOp& op) {
  return op.kind == DiskOp::Kind::Create || op.kind == DiskOp::Kind::Unlink || op.kind == DiskOp::Kind::Rename ||
         op.kind == DiskOp::Kind::Link;
}

void PowerCutLog::apply(std::size_t index, State& state) const {
  const DiskOp& op = ops_[index];
  switch (op.kind) {
    case DiskOp::Kind::Write: {
      std::vector<std::uint8_t>& bytes = state.contents[incarnation_[index]];
      // A write past the end fills the gap with zeros: 2 bytes at offset 8 of a 5-byte file make
      // it 10 bytes long.
      if (bytes.size() < op.offset + op.bytes.size()) bytes.resize(op.offset + op.bytes.size(), 0);
      std::copy(op.bytes.begin(), op.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(op.offset));
      break;
    }
    case DiskOp::Kind::Truncate: state.contents[incarnation_[index]].resize(op.offset, 0); break;
    case DiskOp::Kind::Create:
      state.names[op.name] = createdAs_[index];
      // Makes the empty entry that filesOf() looks up with at(), even for a file that is not
      // written to.
      state.contents[createdAs_[index]];
      break;
    case DiskOp::Kind::Unlink: state.names.erase(op.name); break;
    case DiskOp::Kind::Rename:
      // The name can be absent when a cut dropped the file's creation; the rename then does
      // nothing.
      if (const auto found = state.names.find(op.name); found != state.names.end() && op.to != op.name) {
        state.names[op.to] = found->second;
        state.names.erase(op.name);
      }
      break;
    case DiskOp::Kind::Link:
      if (const auto found = state.names.find(op.name); found != state.names.end()) state.names[op.to] = found->second;
      break;
    case DiskOp::Kind::Sync:
    case DiskOp::Kind::SyncDirectory:
    case DiskOp::Kind::KeyWait: break;
  }
}

PowerCutLog::State PowerCutLog::stateAt(std::size_t position) const {
  // The checkpoint at 0 ensures there is one to step back to. Position 130 starts from 128 and
  // replays two ops.
  const auto checkpoint = std::prev(checkpoints_.upper_bound(position));
  State state = checkpoint->second;
  for (std::size_t i = checkpoint->first; i < position; ++i) apply(i, state);
  return state;
}

Files PowerCutLog::filesOf(const State& state) {
  Files files;
  for (const auto& [name, incarnation] : state.names) files[name] = state.contents.at(incarnation);
  return files;
}

Files PowerCutLog::fullState(std::size_t position) const { return filesOf(stateAt(position)); }

std::vector<std::size_t> PowerCutLog::pending(std::size_t position) const {
  std::vector<std::size_t> found;
  std::set<int> synced;  // files synced after the op looked at
  bool directorySynced = false;
  for (std::size_t i = position; i-- > 0;) {
    const DiskOp& op = ops_[i];
    if (op.kind == DiskOp::Kind::Sync) synced.insert(incarnation_[i]);
    if (op.kind == DiskOp::Kind::SyncDirectory) directorySynced = true;
    // Syncing a file does not make its creation last, nor does flushing the directory make its
    // writes last. A sync through one name covers writes made through another.
    const bool lost = isDirectoryChange(op) ? !directorySynced
                      : op.kind == DiskOp::Kind::Write || op.kind == DiskOp::Kind::Truncate
                          ? !synced.contains(incarnation_[i])
                          : false;
    if (lost) found.push_back(i);
  }
  std::reverse(found.begin(), found.end());
  return found;
}

Files PowerCutLog::cutState(std::size_t position, const std::vector<bool>& kept) const {
  const std::vector<std::size_t> lost = pending(position);
  // The ops before the first pending one all last, so the full state there is where the cut state
  // begins.
  State state = stateAt(lost.empty() ? position : lost.front());
  std::size_t next = 0;  // the next of the ops pending
  for (std::size_t i = lost.empty() ? position : lost.front(); i < position; ++i) {
    if (next < lost.size() && lost[next] == i) {
      // `kept` needs a flag for each pending op. The index moves on for dropped ops too, which
      // keeps the flags in step.
      if (kept[next++]) apply(i, state);
      continue;
    }
    apply(i, state);
  }
  return filesOf(state);
}

}  // namespace kornix::testing
