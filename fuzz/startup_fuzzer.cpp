// The whole program on the scripted terminal, started on a catalogue of fuzzed files (the settings, the
// control file, the data file and the first index) and driven by fuzzed keys of the main menu, its dialogs and
// the screens they lead to. It must end when its keys run out (a hang is reported as a timeout), end with
// status 0, and leave the data file and the index as they were unless a save (F5) was among the keys: every
// other key of these screens only reads them.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <optional>
#include <vector>

#include "platform/platform_error.h"
#include "terminal/console.h"
#include "terminal/key.h"
#include "terminal/scripted_terminal.h"
#include "fuzz_files.h"
#include "startup/program_loop.h"

namespace {

using namespace kornix;
using terminal::KeyStroke;

constexpr std::size_t MostKeys = 48;

// The keys that mean something to the main menu, the dialogs and the error screens, and a few that do not.
constexpr std::array Keys{
    KeyStroke::character('1'), KeyStroke::character('2'), KeyStroke::character('3'), KeyStroke::character('4'),
    KeyStroke::character('5'), KeyStroke::character('6'), KeyStroke::character('7'), KeyStroke::character('0'),
    KeyStroke::character('A'), KeyStroke::character('.'), KeyStroke::character(':'),
    KeyStroke::character(terminal::keycode::Enter), KeyStroke::character(terminal::keycode::Esc),
    KeyStroke::character(terminal::keycode::Backspace), KeyStroke::extended(terminal::scan::Up),
    KeyStroke::extended(terminal::scan::Down), KeyStroke::extended(terminal::scan::functionKey(1)),
    KeyStroke::extended(terminal::scan::functionKey(3)), KeyStroke::extended(terminal::scan::functionKey(5)),
    KeyStroke::extended(terminal::scan::functionKey(6)), KeyStroke::extended(terminal::scan::functionKey(10))};

// The keys of the script, typed by a user who stops with Esc a job that keeps the program busy for long: a
// listing of the range the keys typed runs as long as the range is (over a control file that counts billions of
// entries, for hours) until its user stops it. Long is a number of looks for keys typed ahead (a job looks at
// every 512th entry), so that the same input runs the same way.
class PatientUser final : public terminal::Terminal {
 public:
  explicit PatientUser(std::vector<terminal::ScriptItem> keys) : keys_(std::move(keys)) {}

  std::optional<KeyStroke> pollBusy(const terminal::Screen& screen) override {
    if (++busyLooks_ > Patience) return KeyStroke::character(terminal::keycode::Esc);
    return keys_.pollBusy(screen);
  }
  std::optional<KeyStroke> pollIdle(const terminal::Screen& screen) override {
    busyLooks_ = 0;
    return keys_.pollIdle(screen);
  }
  KeyStroke waitKey(const terminal::Screen& screen) override {
    busyLooks_ = 0;
    return keys_.waitKey(screen);
  }
  void finish(const terminal::Screen& screen) override { keys_.finish(screen); }

 private:
  static constexpr int Patience = 200;
  terminal::ScriptedTerminal keys_;
  int busyLooks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::InEmptyScratchDirectory scratch;
  FuzzedDataProvider input(data, size);
  const char* names[] = {"KORNIX.KXF", "VIDEOS.KXR", "VIDEOS.DAT", "VIDEOS01.NDX"};
  const std::size_t longest[] = {128, 512, 1024, 2048};
  std::size_t lengths[std::size(names)];
  for (std::size_t i = 0; i < std::size(names); ++i) {
    lengths[i] = input.ConsumeIntegralInRange<std::size_t>(0, longest[i]);
  }
  for (std::size_t i = 0; i < std::size(names); ++i) {
    fuzz::writeFile(names[i], input.ConsumeBytes<std::uint8_t>(lengths[i]));
  }
  const fuzz::Bytes dataFile = fuzz::readFile("VIDEOS.DAT");
  const fuzz::Bytes index = fuzz::readFile("VIDEOS01.NDX");

  std::vector<terminal::ScriptItem> script;
  bool saves = false;
  while (input.remaining_bytes() > 0 && script.size() < MostKeys) {
    const KeyStroke key = Keys[input.ConsumeIntegralInRange<std::size_t>(0, Keys.size() - 1)];
    saves = saves || key == KeyStroke::extended(terminal::scan::functionKey(5));
    script.push_back(input.ConsumeBool() ? terminal::ScriptItem::typedAhead(key) : terminal::ScriptItem::typed(key));
  }

  PatientUser terminal(std::move(script));
  terminal::Console console(terminal);
  state::Platform platform;
  platform.printerDestination = "/dev/null";  // F3 on the edit form prints; never to the machine's print queue
  platform.chain = [](const std::string& program) {
    throw platform::PlatformError(platform::errorcode::FileNotFound, program, "not here");
  };
  const int status = startup::runProgram(console, std::move(platform));
  fuzz::require(status == 0 || status == 1);  // 1: the user left an error screen with Esc
  console.finish();
  if (saves) return 0;
  fuzz::require(fuzz::readFile("VIDEOS.DAT") == dataFile);
  fuzz::require(fuzz::readFile("VIDEOS01.NDX") == index);
  return 0;
}
