/*
 * Checks the terminal that plays a key script instead of reading a keyboard, and that records the
 * screen as text where the script asks for it. A busy program's poll gets only keys marked as
 * typed ahead, while an idle poll or a wait takes the next key whatever its mark. Dumps stand in
 * the same queue and are taken on the way to a key. Once the script is used up, waiting throws
 * InputExhausted, which is how a scripted run ends.
 */
#include "terminal/scripted_terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temporary_directory.h"
#include "terminal/screen.h"
#include "terminal/screen_text.h"

namespace kornix::terminal {
namespace {

namespace fs = std::filesystem;

// The line that closes each dump, so that several can follow one another in one file.
const std::string DumpEnd = std::string(80, '=') + "\n";

// A blank row of a dump is a bare line end, because trailing blanks are cut off.
std::string blankRows(int count) { return std::string(static_cast<std::size_t>(count), '\n'); }

ScriptedTerminal terminalFor(const std::string& script) { return ScriptedTerminal(parseKeyScript(script)); }

using kornix::testing::TemporaryDirectory;

std::string contentsOf(const fs::path& file) {
  // Opened in binary so that the line ends are compared exactly as they were written.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The b is marked as typed ahead, but the a before it is not. The busy poll must not reach past
// the a, so it finds nothing until a wait has taken it.
TEST(ScriptedTerminal, BusyPollSeesOnlyKeysTypedAhead) {
  Screen screen;
  auto terminal = terminalFor("a{ahead}b");
  EXPECT_EQ(terminal.pollBusy(screen), std::nullopt);
  EXPECT_EQ(terminal.pollBusy(screen), std::nullopt);
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('a'));
  EXPECT_EQ(terminal.pollBusy(screen), KeyStroke::character('b'));
  EXPECT_EQ(terminal.pollBusy(screen), std::nullopt);
}

TEST(ScriptedTerminal, ADumpWaitsForTheProgramToWaitUnlessAKeyTypedAheadFollowsIt) {
  Screen screen;
  // The first dump stands before an ordinary key and is left for the wait. The second stands
  // before a key typed ahead, so the busy poll takes both.
  auto terminal = terminalFor("{dump}a{dump}{ahead}b");
  EXPECT_EQ(terminal.pollBusy(screen), std::nullopt);
  EXPECT_TRUE(terminal.dumps().empty()) << "the busy program's screen is not what was looked at";
  screen.write("READY");
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('a'));
  ASSERT_EQ(terminal.dumps().size(), 1u);
  EXPECT_EQ(terminal.dumps()[0].substr(0, 6), "READY\n");
  screen.write(" BUSY");
  EXPECT_EQ(terminal.pollBusy(screen), KeyStroke::character('b'));
  ASSERT_EQ(terminal.dumps().size(), 2u);
  EXPECT_EQ(terminal.dumps()[1].substr(0, 11), "READY BUSY\n");
}

TEST(ScriptedTerminal, IdlePollAndWaitTakeEveryKeyInOrder) {
  Screen screen;
  auto terminal = terminalFor("{ahead}{F9}x{Down}");
  EXPECT_EQ(terminal.pollIdle(screen), KeyStroke::extended(scan::functionKey(9)));
  EXPECT_EQ(terminal.pollIdle(screen), KeyStroke::character('x'));
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::extended(scan::Down));
}

TEST(ScriptedTerminal, RunningOutOfKeysEndsTheProgramWhenItWaits) {
  Screen screen;
  auto terminal = terminalFor("a");
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('a'));
  // An empty script is no error for a busy program; only the calls made while the program waits
  // for input throw.
  EXPECT_EQ(terminal.pollBusy(screen), std::nullopt);
  EXPECT_THROW(terminal.pollIdle(screen), InputExhausted);
  EXPECT_THROW(terminal.waitKey(screen), InputExhausted);
}

TEST(ScriptedTerminal, DumpShowsThePageShownAsItIsWhenTheNextKeyIsTaken) {
  Screen screen;
  auto terminal = terminalFor("{dump}a");
  screen.locate(2, 3);
  screen.write("HELLO   ");
  EXPECT_EQ(terminal.waitKey(screen), KeyStroke::character('a'));
  screen.write("LATER");
  ASSERT_EQ(terminal.dumps().size(), 1u);
  // Row 1 is empty, and HELLO keeps the two blanks before column 3 but loses those after it. With
  // the 23 blank rows that makes 25 lines before the closing one. LATER is missing because it was
  // written after the key was taken.
  EXPECT_EQ(terminal.dumps()[0], "\n  HELLO\n" + blankRows(23) + DumpEnd);
}

TEST(ScriptedTerminal, DumpBeforeAKeyTypedAheadIsTakenWhileBusy) {
  Screen screen;
  auto terminal = terminalFor("{dump}{ahead}{F9}");
  EXPECT_EQ(terminal.pollBusy(screen), KeyStroke::extended(scan::functionKey(9)));
  EXPECT_EQ(terminal.dumps().size(), 1u);
}

TEST(ScriptedTerminal, DumpAtTheEndOfTheScriptIsTakenBeforeTheKeysRunOut) {
  Screen screen;
  // No key follows the dumps, so the second wait has to take both of them before it throws.
  auto terminal = terminalFor("a{dump}{dump}");
  terminal.waitKey(screen);
  EXPECT_THROW(terminal.waitKey(screen), InputExhausted);
  EXPECT_EQ(terminal.dumps().size(), 2u);
}

TEST(ScriptedTerminal, FinishDumpsTheLastScreen) {
  Screen screen;
  auto terminal = terminalFor("");
  screen.write("Finished");
  // Adds a dump although the script asks for none, so the last screen is recorded in any case.
  terminal.finish(screen);
  ASSERT_EQ(terminal.dumps().size(), 1u);
  EXPECT_EQ(terminal.dumps()[0], "Finished\n" + blankRows(24) + DumpEnd);
}

TEST(ScriptedTerminal, ScreenFileIsEmptiedAtStartAndReceivesEveryDump) {
  TemporaryDirectory directory;
  const fs::path screenFile = directory.path() / "screens.txt";
  // The unnamed stream is closed at the end of the statement, so the old text is in the file
  // before the terminal opens it.
  std::ofstream(screenFile) << "left from an earlier run\n";

  Screen screen;
  ScriptedTerminal terminal(parseKeyScript("{dump}x"), screenFile);
  EXPECT_EQ(contentsOf(screenFile), "");
  screen.write("one");
  terminal.waitKey(screen);
  // The file is read while the terminal still exists, so a dump must be written out at once and
  // not only when the terminal is destroyed.
  EXPECT_EQ(contentsOf(screenFile), terminal.dumps()[0]);
  screen.write(" two");
  terminal.finish(screen);
  EXPECT_EQ(contentsOf(screenFile), "one\n" + blankRows(24) + DumpEnd + "one two\n" + blankRows(24) + DumpEnd);
}

// The directory "missing" does not exist, so the file cannot be created, and the constructor must
// throw before any key is played.
TEST(ScriptedTerminal, ScreenFileThatCannotBeCreatedIsReportedAtOnce) {
  TemporaryDirectory directory;
  EXPECT_THROW(ScriptedTerminal({}, directory.path() / "missing" / "screens.txt"), std::runtime_error);
}

TEST(ScriptedTerminal, OpensAKeyFile) {
  TemporaryDirectory directory;
  const fs::path keyFile = directory.path() / "keys.txt";
  std::ofstream(keyFile) << "3\r\n{ahead}{F9}\r\n";
  Screen screen;
  auto terminal = openScriptedTerminal(keyFile.string(), std::nullopt);
  // The mark {ahead} belongs to the key after it and the CR LF pairs are ignored, so two keys are
  // counted.
  EXPECT_EQ(terminal->keysLeft(), 2u);
  EXPECT_EQ(terminal->waitKey(screen), KeyStroke::character('3'));
  EXPECT_EQ(terminal->pollBusy(screen), KeyStroke::extended(scan::functionKey(9)));
}

TEST(ScriptedTerminal, MissingKeyFileIsReported) {
  TemporaryDirectory directory;
  EXPECT_THROW(openScriptedTerminal((directory.path() / "none.txt").string(), std::nullopt), std::runtime_error);
}

TEST(ScreenText, ShowsThePageShownInUtf8WithoutTrailingBlanks) {
  Screen screen;
  // Writes to page 1 while page 0 is shown; this text must not appear in the result.
  screen.setPages(1, 0);
  screen.write("on page 1");
  screen.setPages(0, 0);
  screen.locate(25, 1);
  // The length 8 is needed because of the NUL in the middle, which would otherwise end the text.
  // The NUL is shown as a blank, so two blanks stand before the x.
  screen.write(std::string("\xb2\x82 \x10\x11\x00 x", 8));
  const std::string text = renderScreenText(screen);
  EXPECT_EQ(text, blankRows(24) + "▓é ►◄  x\n");
}

}  // namespace
}  // namespace kornix::terminal
