/*
 * Runs the program in-process with its file calls recorded, and boils the recording down to the
 * file states its user had been told of. The terminal wrapper puts a key-wait mark among the
 * recorded calls; ToldStates then walks the finished log and stores, for each mark and for both
 * ends of the run, the position and the files there.
 */
#include "durability/recorded_run.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "durability/catalog_state.h"
#include "durability/disk_recorder.h"
#include "startup/program_loop.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"

namespace kornix::testing {
namespace {

// The scripted keys, telling the recorder each time the program waits for one.
class MarkingTerminal final : public terminal::Terminal {
 public:
  explicit MarkingTerminal(std::string_view keys) : scripted_(terminal::parseKeyScript(keys)) {}
  // Not marked: the program polls here while still at work, and a mark would make a half-made
  // change count as told.
  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen& screen) override {
    return scripted_.pollBusy(screen);
  }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override {
    // The mark comes before the key is fetched, so whatever the program does in answer to that key
    // is recorded after it.
    DiskRecorder::keyWait();
    return scripted_.pollIdle(screen);
  }
  terminal::KeyStroke waitKey(const terminal::Screen& screen) override {
    DiskRecorder::keyWait();
    return scripted_.waitKey(screen);
  }
  void finish(const terminal::Screen& screen) override { scripted_.finish(screen); }

 private:
  terminal::ScriptedTerminal scripted_;
};

}  // namespace

PowerCutLog recordedKornixRun(const std::filesystem::path& directory, const std::string& keys) {
  // Taken before recording starts, as the recorded calls are replayed on top of these files.
  Files initial = filesIn(directory);
  DiskRecorder::record(directory);
  {
    MarkingTerminal terminal(keys);
    terminal::Console console(terminal);
    state::Platform platform;
    platform.chain = [](const std::string&) { throw std::runtime_error("chained away"); };
    startup::runProgram(console, std::move(platform));
  }
  return PowerCutLog(std::move(initial), DiskRecorder::stop());
}

ToldStates::ToldStates(const PowerCutLog& log, const Projection& project) {
  waits_.push_back(0);  // the start counts as one
  told_.push_back(project(log.fullState(0)));
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log.op(i).kind != DiskOp::Kind::KeyWait) continue;
    waits_.push_back(i);
    told_.push_back(project(log.fullState(i)));
  }
  waits_.push_back(log.size());
  told_.push_back(project(log.fullState(log.size())));
}

// With waits at 0, 4, 9 and 12, position 5 gives the state of 4. The leading 0 keeps the
// subtraction from going below the first element.
const Files& ToldStates::before(std::size_t position) const {
  const auto next = std::upper_bound(waits_.begin(), waits_.end(), position);
  return told_[static_cast<std::size_t>(next - waits_.begin()) - 1];
}

// In that example position 5 gives the state of 9, while position 4, itself a wait, gives the same
// state as before(). The min keeps a position past the end on the last state.
const Files& ToldStates::after(std::size_t position) const {
  const auto next = std::lower_bound(waits_.begin(), waits_.end(), position);
  return told_[std::min(static_cast<std::size_t>(next - waits_.begin()), told_.size() - 1)];
}

}  // namespace kornix::testing
