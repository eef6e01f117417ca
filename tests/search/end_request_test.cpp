#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include "form/form_catalog.h"
#include "search/test_catalog.h"
#include "startup/program_loop.h"
#include "support/scenario.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"

namespace kornix::testing {
namespace {

using Clock = std::chrono::steady_clock;
using catalog::Field;

// The request to end, as the real terminal keeps it: SIGTERM sets it, and the program acts on it where it may.
volatile std::sig_atomic_t endRequest = 0;
extern "C" void requestEnd(int signalNumber) { endRequest = signalNumber; }

// The scripted keys, a SIGTERM that reaches the process at the first look for keys typed ahead while a search
// is in progress, and the request taken as the real terminal takes it: a wait for a key ends the program.
class TerminalSignalledWhileSearching final : public terminal::Terminal {
 public:
  explicit TerminalSignalledWhileSearching(std::string_view keys) : keys_(terminal::parseKeyScript(keys)) {}

  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen& screen) override {
    if (signalledAt_) {
      ++looksAfterTheSignal_;
    } else if (screen.shownRow(16).find("SEARCH IN PROGRESS") != std::string::npos) {
      signalledAt_ = Clock::now();
      ::raise(SIGTERM);
    }
    return keys_.pollBusy(screen);
  }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override { return waitKey(screen); }
  terminal::KeyStroke waitKey(const terminal::Screen& screen) override {
    if (endRequest) throw terminal::InputExhausted{};
    return keys_.waitKey(screen);
  }
  void finish(const terminal::Screen& screen) override { keys_.finish(screen); }
  int endingSignal() const override { return endRequest; }

  // How often the program looked for keys typed ahead after the signal.
  int looksAfterTheSignal() const { return looksAfterTheSignal_; }
  std::optional<Clock::time_point> signalledAt() const { return signalledAt_; }
  const std::string& lastScreen() const { return keys_.dumps().back(); }

 private:
  terminal::ScriptedTerminal keys_;
  std::optional<Clock::time_point> signalledAt_;
  int looksAfterTheSignal_ = 0;
};

class EndRequest : public ::testing::Test {
 protected:
  EndRequest() {
    endRequest = 0;
    struct sigaction taking {};
    taking.sa_handler = requestEnd;
    sigemptyset(&taking.sa_mask);
    ::sigaction(SIGTERM, &taking, &previous_);
  }
  ~EndRequest() override { ::sigaction(SIGTERM, &previous_, nullptr); }

  // Runs the program on the keys; answers how long it took from the signal to its end.
  std::optional<Clock::duration> run(TerminalSignalledWhileSearching& terminal) {
    terminal::Console console(terminal);
    EXPECT_EQ(startup::runProgram(console, {}), 0);
    console.finish();
    if (!terminal.signalledAt()) return std::nullopt;
    return Clock::now() - *terminal.signalledAt();
  }

  WorkingDirectory directory;
  struct sigaction previous_ {};
};

// F8 reads every entry and finds none: SIGTERM during it ends the program at the scan's next look for keys,
// as through the main menu's exit, instead of at the end of the scan.
TEST_F(EndRequest, ALongScanEndsAtItsNextLookForKeysWithinASecond) {
  TestCatalog catalog(1);
  for (int entry = 1; entry <= 3000; ++entry) catalog.add({{Field::Title, "FILM " + std::to_string(entry)}});
  catalog.write();

  TerminalSignalledWhileSearching terminal("3QQQQ{F8}");
  const auto took = run(terminal);
  ASSERT_TRUE(took) << "the scan looked for keys";
  EXPECT_LT(*took, std::chrono::seconds(1));
  EXPECT_EQ(terminal.looksAfterTheSignal(), 0) << "the scan went on after the request";
  EXPECT_NE(terminal.lastScreen().find("F O R   F I L M   &   V I D E O   T A P E S   Finished"), std::string::npos)
      << terminal.lastScreen();
}

}  // namespace
}  // namespace kornix::testing
