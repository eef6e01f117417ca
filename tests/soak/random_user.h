#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <ostream>
#include <random>
#include <vector>

#include "soak/key_stream.h"

namespace kornix::testing {

// The screens a user tells apart, each with keys of its own to type.
enum class ScreenKind {
  MainMenu,
  EntryForm,     // new entries and editing
  SearchScreen,  // the search's criteria, on any page
  SearchResult,  // a match shown on the form
  NumberPrompt,  // the edit number, the entry to copy, the range of a listing
  ReportFileName,
  IndexChoice,  // the index an alphabetical listing goes by
  FileNameDialog,
  LevelDialog,
  UtilityMenu,
  UtilityScreen,  // the screens of the utility's items, their prompts and questions
  Other,          // messages, error screens, "Push any key"
};
ScreenKind screenKind(const terminal::Screen& screen);

// A restless user with a seed: looks at the screen shown each time the program waits for a key and types a
// gesture for it, a few keys that make sense there (a word into a field, a move between fields or pages, a
// save, a search started in one of the output modes, a search stopped or paused while it runs, a number at a
// prompt, a report's or a catalogue's name, a menu item), now and then any key of the key model (every
// character code, the cursor and page keys, Ins, Del, F1 to F10) and now and then keys typed ahead of a busy
// program (never a gesture's first key: the program sees it when it next waits).
// The same seed on the same program types the same keys; `typed` lists them, to be replayed as ListedKeys, and
// a journal, when given, receives each gesture in the key notation as it is typed (for a run that crashes).
// The path separators '/' and '\' are never typed: at the data file name dialog or the utility's file
// prompts they would name files outside the run's directory (a leading one the root of the file system).
class RandomUser final : public KeyStream {
 public:
  RandomUser(std::uint64_t seed, std::size_t keys, std::ostream* journal = nullptr)
      : random_(seed), budget_(keys), journal_(journal) {}

  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen& screen) override;
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override { return waitKey(screen); }
  terminal::KeyStroke waitKey(const terminal::Screen& screen) override;
  void finish(const terminal::Screen&) override {}

  std::size_t keysTaken() const override { return taken_; }
  bool ended() const override { return typed_.size() >= budget_ && waiting_.empty(); }

  // Every key typed so far, and those of the last gesture still to be taken.
  const std::vector<terminal::ScriptItem>& typed() const { return typed_; }

 private:
  terminal::KeyStroke take();

  std::mt19937_64 random_;
  std::size_t budget_;
  std::ostream* journal_;
  std::size_t taken_ = 0;
  std::vector<terminal::ScriptItem> typed_;
  std::deque<terminal::ScriptItem> waiting_;  // the rest of the gesture being typed
};

}  // namespace kornix::testing
