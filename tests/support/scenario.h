#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/program_state.h"
#include "support/temporary_directory.h"
#include "terminal/screen.h"
#include "terminal/scripted_terminal.h"

namespace kornix::testing {

// The scripted terminal, also keeping the screen as it was each time the program waited for a key and found
// none left: what the user would be looking at when the script ends.
class ScenarioTerminal final : public terminal::Terminal {
 public:
  explicit ScenarioTerminal(std::string_view keys);

  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen& screen) override;
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override;
  terminal::KeyStroke waitKey(const terminal::Screen& screen) override;
  void finish(const terminal::Screen& screen) override;

  const std::vector<std::string>& dumps() const { return scripted_.dumps(); }
  const std::optional<terminal::Screen>& waitingScreen() const { return waiting_; }

 private:
  template <typename Request>
  auto remembering(const terminal::Screen& screen, Request request);

  terminal::ScriptedTerminal scripted_;
  std::optional<terminal::Screen> waiting_;
};

// The outcome of a run of the catalogue program.
struct RunResult {
  terminal::Screen waiting;  // the screen when the keys ran out (the page shown then)
  terminal::Screen final;    // the screen when the program ended
  std::vector<std::string> dumps;
  std::vector<std::string> chained;  // programs started in the program's place
  int status = 0;                    // the exit status the program returned

  // Row text of the page shown (code page 437 bytes, 80 of them).
  std::string waitingRow(int row) const { return waiting.shownRow(row); }
  // The text at a row and column of the page shown, `length` characters long.
  std::string waitingText(int row, int column, int length) const;
  std::uint8_t waitingAttribute(int row, int column) const;
  // Rows `first` to `last` of the page shown as UTF-8 text, one line each ended by '\n', the blanks at the end
  // of a row left off: a block of the screen to compare with a picture in a test.
  std::string waitingPicture(int first, int last) const;
};

// Thrown by the scenario's chain instead of replacing the test process.
struct ChainedAway {};

// Runs the catalogue program in the current directory on the scripted keys and expects the exit status given.
// Unless the platform says otherwise, chaining to another program ends the run and is recorded.
RunResult runKornix(std::string_view keys, state::Platform platform = {}, int expectedStatus = 0);

// Little-endian 2-byte integer at `offset` of record `number` (from 1) of a file of `length`-byte records.
int recordInteger(const std::vector<std::uint8_t>& file, std::size_t length, int number, std::size_t offset);
std::string recordText(const std::vector<std::uint8_t>& file, std::size_t length, int number, std::size_t offset,
                       std::size_t width);

// Bytes of a settings file (22-byte records) with record 1 and record 2 as given; a name is padded to 14
// characters with blanks.
std::vector<std::uint8_t> settingsBytes(int foreground, int background, const std::string& dataFileName = "",
                                        int indexSwitch = 0, int launchMarker = 0);

}  // namespace kornix::testing
