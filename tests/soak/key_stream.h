#pragma once

#include <cstddef>
#include <vector>

#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"
#include "terminal/terminal.h"

namespace kornix::testing {

// A terminal whose keys come to an end, taken one program after another.
class KeyStream : public terminal::Terminal {
 public:
  virtual std::size_t keysTaken() const = 0;
  // No key is left to take: the programs have had their turns.
  virtual bool ended() const = 0;
};

// The keys of a list, as a key script gives them (scripted_terminal.h).
class ListedKeys final : public KeyStream {
 public:
  explicit ListedKeys(std::vector<terminal::ScriptItem> keys) : total_(keys.size()), script_(std::move(keys)) {}

  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen& screen) override {
    return script_.pollBusy(screen);
  }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override {
    return script_.pollIdle(screen);
  }
  terminal::KeyStroke waitKey(const terminal::Screen& screen) override { return script_.waitKey(screen); }
  void finish(const terminal::Screen&) override {}

  std::size_t keysTaken() const override { return total_ - script_.keysLeft(); }
  bool ended() const override { return script_.keysLeft() == 0; }

 private:
  std::size_t total_;
  terminal::ScriptedTerminal script_;
};

}  // namespace kornix::testing
