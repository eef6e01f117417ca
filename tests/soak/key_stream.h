#pragma once

#include <cstddef>
#include <vector>

#include "console/key_script.h"
#include "console/scripted_terminal.h"
#include "console/terminal.h"

namespace kornix::testing {

// A terminal whose keys come to an end, taken one program after another.
class KeyStream : public console::Terminal {
 public:
  virtual std::size_t keysTaken() const = 0;
  // No key is left to take: the programs have had their turns.
  virtual bool ended() const = 0;
};

// The keys of a list, as a key script gives them (scripted_terminal.h).
class ListedKeys final : public KeyStream {
 public:
  explicit ListedKeys(std::vector<console::ScriptItem> keys) : total_(keys.size()), script_(std::move(keys)) {}

  std::optional<console::KeyStroke> pollBusy(const console::Screen& screen) override {
    return script_.pollBusy(screen);
  }
  std::optional<console::KeyStroke> pollIdle(const console::Screen& screen) override {
    return script_.pollIdle(screen);
  }
  console::KeyStroke waitKey(const console::Screen& screen) override { return script_.waitKey(screen); }
  void finish(const console::Screen&) override {}

  std::size_t keysTaken() const override { return total_ - script_.keysLeft(); }
  bool ended() const override { return script_.keysLeft() == 0; }

 private:
  std::size_t total_;
  console::ScriptedTerminal script_;
};

}  // namespace kornix::testing
