/*
 * Tests how the console turns terminal keys into reads, edited lines, screen echo and bells. A
 * fake terminal holds a queue of keys and counts how it was asked, so a test can tell a key
 * fetched from the terminal from one the console held back. The fixture joins the two: a test
 * queues keys, calls the console, then looks at the returned key or line, the screen and the
 * counters. Function-key codes are off until a test turns them on.
 */
#include "terminal/console.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace kornix::terminal {
namespace {

// Keys typed in order; each kind of read takes the next one and is counted.
class FakeTerminal : public Terminal {
 public:
  std::optional<KeyStroke> pollBusy(const Screen&) override { return next(busyPolls); }
  std::optional<KeyStroke> pollIdle(const Screen&) override { return next(idlePolls); }
  KeyStroke waitKey(const Screen&) override {
    // Checked before counting, so a wait without keys throws and leaves `waits` alone, and the
    // dereference below has a key to take.
    if (keys.empty()) throw InputExhausted{};
    return *next(waits);
  }
  void bell() override { ++bells; }
  void finish(const Screen&) override {}
  int endingSignal() const override { return endingSignalNumber; }

  std::deque<KeyStroke> keys;
  int busyPolls = 0;
  int idlePolls = 0;
  int waits = 0;
  int bells = 0;
  // 0 stands for no request to end; a test puts a signal number here to make one.
  int endingSignalNumber = 0;

 private:
  std::optional<KeyStroke> next(int& counter) {
    // Counts the ask even when no key is there, which lets a test see that the terminal was polled
    // in vain.
    ++counter;
    if (keys.empty()) return std::nullopt;
    const KeyStroke key = keys.front();
    keys.pop_front();
    return key;
  }
};

constexpr KeyStroke Esc = KeyStroke::character(keycode::Esc);
constexpr KeyStroke Enter = KeyStroke::character(keycode::Enter);
constexpr KeyStroke Backspace = KeyStroke::character(keycode::Backspace);
constexpr KeyStroke F10 = KeyStroke::extended(scan::F10);

class ConsoleTest : public ::testing::Test {
 protected:
  void type(std::string_view text) {
    // The cast keeps bytes above 127 as codes 128 to 255 where char is signed.
    for (const char c : text) terminal.keys.push_back(KeyStroke::character(static_cast<std::uint8_t>(c)));
  }
  std::string shownText(int row, int column, int length) const {
    return console.screen().shownRow(row).substr(column - 1, length);
  }

  // Must stay declared before the console, which is constructed from it.
  FakeTerminal terminal;
  Console console{terminal};
};

TEST_F(ConsoleTest, EachKindOfReadAsksTheTerminalItsOwnWay) {
  type("abc");
  EXPECT_EQ(console.pollKey(), KeyStroke::character('a'));
  EXPECT_EQ(console.pollKeyIdle(), KeyStroke::character('b'));
  EXPECT_EQ(console.waitKey(), KeyStroke::character('c'));
  // The queue is empty by now, but this poll still counts, hence two busy polls below.
  EXPECT_EQ(console.pollKey(), std::nullopt);
  EXPECT_EQ(terminal.busyPolls, 2);
  EXPECT_EQ(terminal.idlePolls, 1);
  EXPECT_EQ(terminal.waits, 1);
}

// F3 and a typed ½ both deliver 171; only the key is F3.
TEST_F(ConsoleTest, WithTheirCodesF1ToF9DeliverCodes169To177AndStayKeys) {
  console.setFunctionKeyCodes(true);
  for (int n = 1; n <= 9; ++n) {
    // F1 gives 169 and F9 gives 177.
    const auto code = static_cast<std::uint8_t>(168 + n);
    terminal.keys.push_back(KeyStroke::extended(scan::functionKey(n)));
    terminal.keys.push_back(KeyStroke::character(code));
    const KeyStroke functionKey = console.waitKey();
    EXPECT_EQ(functionKey.code, code) << "F" << n;
    EXPECT_TRUE(functionKey.isFunctionKey(n)) << "F" << n;
    // The code alone does not make the two equal: `is` matches the typed character and refuses the
    // function key that carries the same code.
    EXPECT_FALSE(functionKey.is(code)) << "F" << n;
    const KeyStroke typed = console.waitKey();
    EXPECT_TRUE(typed.is(code)) << int{code};
    for (int m = 1; m <= 9; ++m) EXPECT_FALSE(typed.isFunctionKey(m)) << int{code} << " as F" << m;
  }
}

TEST_F(ConsoleTest, WithTheirCodesOtherExtendedKeysStayExtended) {
  console.setFunctionKeyCodes(true);
  terminal.keys = {KeyStroke::extended(scan::Up), KeyStroke::extended(scan::PgDn)};
  EXPECT_EQ(console.waitKey(), KeyStroke::extended(scan::Up));
  EXPECT_EQ(console.pollKey(), KeyStroke::extended(scan::PgDn));
}

TEST_F(ConsoleTest, F10DeliversEscThenEnterToTheNextReadOfAnyKind) {
  using Read = std::optional<KeyStroke> (*)(Console&);
  // The reads share one signature so that the loop can try each; waitKey returns a bare key and is
  // wrapped to fit.
  const Read reads[] = {
      [](Console& c) { return c.pollKey(); },
      [](Console& c) { return c.pollKeyIdle(); },
      [](Console& c) { return std::optional(c.waitKey()); },
  };
  for (const Read read : reads) {
    // A fresh terminal and console for each kind of read, so that no pending Enter carries over
    // from the round before.
    FakeTerminal keys;
    Console fresh(keys);
    fresh.setFunctionKeyCodes(true);
    keys.keys = {F10, KeyStroke::character('x')};
    EXPECT_EQ(fresh.pollKey(), Esc);
    EXPECT_EQ(read(fresh), Enter);
    EXPECT_EQ(fresh.waitKey(), KeyStroke::character('x'));  // the Enter came before any key typed after F10
  }
}

TEST_F(ConsoleTest, TheEnterAfterF10WaitsEvenWhenNothingElseIsTyped) {
  console.setFunctionKeyCodes(true);
  terminal.keys = {F10};
  EXPECT_EQ(console.waitKey(), Esc);
  const int pollsBefore = terminal.busyPolls;
  EXPECT_EQ(console.pollKey(), Enter);
  // The Enter comes from the console itself, so the terminal is not polled for it; the next poll
  // finds nothing, which shows that it is delivered once.
  EXPECT_EQ(terminal.busyPolls, pollsBefore);
  EXPECT_EQ(console.pollKey(), std::nullopt);
}

TEST_F(ConsoleTest, WithoutTheirCodesFunctionKeysArriveAsExtendedKeys) {
  terminal.keys = {KeyStroke::extended(scan::F1), F10};
  EXPECT_EQ(console.waitKey(), KeyStroke::extended(scan::F1));
  EXPECT_EQ(console.waitKey(), F10);
  // No Enter follows here: F10 splits into Esc and Enter only with the codes turned on.
  EXPECT_EQ(console.pollKey(), std::nullopt);
}

TEST_F(ConsoleTest, ReadLineEchoesAndBackspaceTakesBackTheLastCharacter) {
  console.screen().locate(5, 10);
  // B is echoed at column 11 and taken back, C lands in its place, and column 12 stays blank. The
  // Enter ends the line without being part of it and moves the cursor to the start of row 6.
  type("AB\bC\r");
  EXPECT_EQ(console.readLine(), "AC");
  EXPECT_EQ(shownText(5, 10, 3), "AC ");
  EXPECT_EQ(console.screen().cursorRow(), 6);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, BackspaceOnAnEmptyLineLeavesThePromptAlone) {
  console.screen().write("Name: ");
  // Both Backspaces come before any text, so they have nothing to take back; the prompt fills
  // columns 1 to 6 and X must appear at column 7.
  terminal.keys = {Backspace, Backspace};
  type("X\r");
  EXPECT_EQ(console.readLine(), "X");
  EXPECT_EQ(shownText(1, 1, 8), "Name: X ");
}

TEST_F(ConsoleTest, ReadLineTakesEscInAndIgnoresExtendedKeys) {
  // Esc is a character and enters the line as code 27, while Left is an extended key and leaves no
  // trace in the text or on the screen.
  terminal.keys = {KeyStroke::character('A'), KeyStroke::extended(scan::Left), Esc, Enter};
  EXPECT_EQ(console.readLine(), "A\x1b");
  EXPECT_EQ(shownText(1, 1, 3), "A\x1b ");
}

TEST_F(ConsoleTest, ReadLineEchoWrapsAndBackspaceFollowsItBack) {
  console.screen().locate(2, 79);
  // A and B fill columns 79 and 80 of row 2 and C wraps to column 1 of row 3. The first Backspace
  // blanks C, the second has to step back up to row 2 to blank B.
  type("ABC\b\b\r");
  EXPECT_EQ(console.readLine(), "A");
  EXPECT_EQ(shownText(2, 79, 2), "A ");
  EXPECT_EQ(shownText(3, 1, 1), " ");
}

TEST_F(ConsoleTest, ReadLineRingsForCharactersBeyondItsLongest) {
  console.screen().locate(3, 10);
  // With a limit of 3, D is refused with a bell, the Backspace then takes back C, E fits in its
  // place, and F is refused again.
  type("ABCD\bEF\r");
  EXPECT_EQ(console.readLine(3), "ABE");
  EXPECT_EQ(shownText(3, 10, 4), "ABE ");
  EXPECT_EQ(console.bellCount(), 2) << "D and F";
}

TEST_F(ConsoleTest, TheBellSoundsWithoutLeavingAGlyph) {
  console.screen().locate(4, 4);
  console.bell();
  console.bell();
  EXPECT_EQ(console.bellCount(), 2);
  // The console keeps its own count and also passes each bell on to the terminal.
  EXPECT_EQ(terminal.bells, 2);
  EXPECT_EQ(console.screen().shownRow(4), std::string(80, ' '));
  EXPECT_EQ(console.screen().cursorColumn(), 4);
}

// A wait for a key of its own reads past the keys it kept, and the screens then get the kept keys first, in the
// order typed.
TEST_F(ConsoleTest, KeysKeptForLaterComeBeforeAnyOtherAndAWaitLooksPastThem) {
  type("ab");
  terminal.keys.push_back(Esc);
  type("c");
  // The second round must fetch b although a is already kept: a poll for newly typed keys does not
  // hand back kept ones.
  for (int kept = 0; kept < 2; ++kept) console.keepForLater(*console.pollNewlyTyped());
  EXPECT_EQ(console.pollNewlyTyped(), Esc);
  EXPECT_EQ(console.waitKey(), KeyStroke::character('a'));
  EXPECT_EQ(console.pollKey(), KeyStroke::character('b'));
  EXPECT_EQ(console.pollKey(), KeyStroke::character('c'));
}

// Where leaving is safe, a request to end (SIGTERM, SIGHUP) ends the program, as when its keys run out; an
// ordinary look for keys (as within a save) does not.
TEST_F(ConsoleTest, ARequestToEndIsHonouredOnlyWhereLeavingIsSafe) {
  // The key is queued to show that the request to end wins over a waiting key, and that the
  // throwing polls leave the key for the ordinary poll.
  type("a");
  terminal.endingSignalNumber = 15;
  EXPECT_THROW(console.pollTypedAhead(), InputExhausted);
  EXPECT_THROW(console.pollNewlyTyped(), InputExhausted);
  EXPECT_EQ(console.pollKey(), KeyStroke::character('a'));
}

}  // namespace
}  // namespace kornix::terminal
