/*
 * Runs the catalogue program on a scripted list of keys and gathers what it showed and started.
 * The keys go through a terminal that forwards to the scripted one and copies the screen when an
 * idle poll or a wait runs out of keys. A run ends when the program returns or when the default
 * chain throws, and both ways lead to the same gathering of results. The remaining helpers cut
 * text out of the kept screen and read or build fixed-length records.
 */
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "startup/program_loop.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "text/cp437.h"

namespace kornix::testing {

ScenarioTerminal::ScenarioTerminal(std::string_view keys) : scripted_(terminal::parseKeyScript(keys)) {}

template <typename Request>
auto ScenarioTerminal::remembering(const terminal::Screen& screen, Request request) {
  // The exception goes on to the caller after the copy, so the program still sees its keys end; a
  // later wait without keys overwrites the copy.
  try {
    return request();
  } catch (const terminal::InputExhausted&) {
    waiting_ = screen;
    throw;
  }
}

std::optional<terminal::KeyStroke> ScenarioTerminal::pollBusy(const terminal::Screen& screen) {
  return scripted_.pollBusy(screen);
}

std::optional<terminal::KeyStroke> ScenarioTerminal::pollIdle(const terminal::Screen& screen) {
  return remembering(screen, [&] { return scripted_.pollIdle(screen); });
}

terminal::KeyStroke ScenarioTerminal::waitKey(const terminal::Screen& screen) {
  return remembering(screen, [&] { return scripted_.waitKey(screen); });
}

void ScenarioTerminal::finish(const terminal::Screen& screen) { scripted_.finish(screen); }

std::string RunResult::waitingText(int row, int column, int length) const {
  // Columns count from 1, so column 1 is index 0 of the row.
  return waitingRow(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

std::string RunResult::waitingPicture(int first, int last) const {
  std::string picture;
  for (int row = first; row <= last; ++row) {
    std::string cells = waitingRow(row);
    // NUL cells become blanks first, so that those at the end of a row are trimmed too. On an
    // all-blank row the search gives npos, and npos + 1 is 0, so the whole row is erased and an
    // empty line remains.
    std::replace(cells.begin(), cells.end(), '\0', ' ');
    cells.erase(cells.find_last_not_of(' ') + 1);
    picture += text::cp437ToUtf8(cells);
    picture += '\n';
  }
  return picture;
}

std::uint8_t RunResult::waitingAttribute(int row, int column) const {
  return waiting.shownCell(row, column).attribute;
}

RunResult runKornix(std::string_view keys, state::Platform platform, int expectedStatus) {
  ScenarioTerminal terminal(keys);
  terminal::Console console(terminal);
  RunResult result;
  if (!platform.chain) {
    // Throwing unwinds out of runProgram, so a chained run skips the status check and leaves the
    // status at 0.
    platform.chain = [&result](const std::string& program) {
      result.chained.push_back(program);
      throw ChainedAway{};
    };
  }
  try {
    result.status = startup::runProgram(console, std::move(platform));
    EXPECT_EQ(result.status, expectedStatus) << keys;
  } catch (const ChainedAway&) {
  }
  console.finish();
  if (terminal.waitingScreen()) result.waiting = *terminal.waitingScreen();
  result.final = console.screen();
  result.dumps = terminal.dumps();
  return result;
}

int recordInteger(const std::vector<std::uint8_t>& file, std::size_t length, int number, std::size_t offset) {
  // Record 2 of 22-byte records at offset 18 starts at 1 * 22 + 18 = 40. A number that would reach
  // past the end of the file reads as 0.
  const std::size_t at = static_cast<std::size_t>(number - 1) * length + offset;
  if (at + 2 > file.size()) return 0;
  // The cast to 16 bits restores the sign: bytes FE FF give -2.
  return static_cast<std::int16_t>(file[at] | (file[at + 1] << 8));
}

std::string recordText(const std::vector<std::uint8_t>& file, std::size_t length, int number, std::size_t offset,
                       std::size_t width) {
  const std::size_t at = static_cast<std::size_t>(number - 1) * length + offset;
  // Text past the end comes back as NULs, so the result is `width` long either way.
  if (at + width > file.size()) return std::string(width, '\0');
  return std::string(file.begin() + static_cast<std::ptrdiff_t>(at),
                     file.begin() + static_cast<std::ptrdiff_t>(at + width));
}

std::vector<std::uint8_t> settingsBytes(int foreground, int background, const std::string& dataFileName,
                                        int indexSwitch, int launchMarker) {
  std::vector<std::uint8_t> bytes(44, 0);
  auto putInteger = [&bytes](std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  };
  putInteger(0, foreground);
  putInteger(2, background);
  std::string name = dataFileName;
  if (!name.empty()) {
    // Also cuts a name longer than 14 characters, which keeps it within bytes 4 to 17; an empty
    // name leaves those bytes zero.
    name.resize(14, ' ');
    std::copy(name.begin(), name.end(), bytes.begin() + 4);
  }
  putInteger(22, indexSwitch);
  putInteger(22 + 18, launchMarker);
  return bytes;
}

}  // namespace kornix::testing
