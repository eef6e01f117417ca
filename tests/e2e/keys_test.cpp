#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

using namespace std::chrono_literals;

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";
const std::string FirstItem = " <1> Make New Entries ";
const std::string FormLegend = " F5 - SAVE ";
constexpr std::size_t DatRecord = 200;
constexpr std::size_t TitleOffset = 147;
constexpr std::size_t TitleWidth = 40;
constexpr std::size_t StatusOffset = 187;

std::string datFile(const TmuxSession& session) {
  std::ifstream in(session.directory() / "VIDEOS.DAT", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The title of entry 1 without its padding, once the entry is saved with status 2 (in use).
std::string savedTitle(const TmuxSession& session) {
  const std::string dat = datFile(session);
  if (dat.size() < DatRecord || dat[StatusOffset] != 2 || dat[StatusOffset + 1] != 0) return {};
  std::string title = dat.substr(TitleOffset, TitleWidth);
  title.erase(title.find_last_not_of(' ') + 1);
  return title;
}

void openNewEntryForm(TmuxSession& session) {
  ASSERT_TRUE(session.waitForText(FirstItem)) << session.capture().screenText();
  session.sendKeys({"1"});
  ASSERT_TRUE(session.waitForText(FormLegend)) << session.capture().screenText();
}

// ⌐ ¬ ½ ¼ ¡ « » ░ ▒ carry the codes of F1 to F9 (169 to 177): typed, they are characters of the title.
TEST(Keys, TheNineCharactersOfTheFunctionKeysCodesAreTypedIntoATitleAndSaved) {
  TmuxSession session({Kornix});
  openNewEntryForm(session);
  session.type("A⌐¬½¼¡«»░▒");
  session.sendBytes("\xbd");  // ½ from a terminal speaking Latin-1
  session.type("Z");
  ASSERT_TRUE(session.waitForText("A⌐¬½¼¡«»")) << session.capture().screenText();
  EXPECT_FALSE(session.capture().contains("ENTRY TO COPY")) << session.capture().screenText();
  session.sendKeys({"F5"});
  ASSERT_TRUE(session.waitUntil([&] { return !savedTitle(session).empty(); })) << session.capture().screenText();
  EXPECT_EQ(savedTitle(session), "A\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0\xB1\xABZ");
  EXPECT_TRUE(session.capture().contains(FormLegend)) << "still on the form for the next entry";
}

// Sequences that terminfo does not list for the type are keys all the same, or are dropped whole: End, Ctrl+Right,
// Shift+F5, rxvt's Shift+Home and a sequence of no key leave the form and the text typed as they were.
class UnlistedSequences : public testing::TestWithParam<const char*> {};

TEST_P(UnlistedSequences, KeepTheTypedTextAndTheForm) {
  TmuxSession session({"env", std::string("TERM=") + GetParam(), Kornix});
  openNewEntryForm(session);
  session.type("Ab");
  for (const char* sequence : {"\x1b[4~", "\x1b[1;5C", "\x1b[15;2~", "\x1b[7$", "\x1b[99~", "\x1b[200~", "\x1bOz"}) {
    session.sendBytes(sequence);
  }
  session.type("cd");
  ASSERT_TRUE(session.waitForText("Abcd")) << session.capture().screenText();
  EXPECT_TRUE(session.capture().contains(FormLegend)) << session.capture().screenText();
  session.sendKeys({"F5"});
  ASSERT_TRUE(session.waitUntil([&] { return savedTitle(session) == "Abcd"; })) << session.capture().screenText();
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, UnlistedSequences, testing::Values("xterm-256color", "screen"),
                         [](const testing::TestParamInfo<const char*>& type) {
                           return std::string(type.param) == "screen" ? std::string("screen") : std::string("xterm256");
                         });

TEST(Keys, PuttysF1IsF1UnderXterm) {
  TmuxSession session({"env", "TERM=xterm-256color", Kornix});
  ASSERT_TRUE(session.waitForText(FirstItem)) << session.capture().screenText();
  session.sendBytes("\x1b[11~");  // F1 of the main menu: the colour toggle, which writes the settings
  ASSERT_TRUE(session.waitUntil([&] {
    std::ifstream in(session.directory() / "KORNIX.KXF", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes.size() >= 4 && bytes[0] == 15 && bytes[2] == 1;
  })) << session.capture().screenText();
}

// A window of 80 x 24 is one row short: the request says what is needed, and Esc, F10 and Ctrl-C end the
// program at once with status 1 and the terminal given back.
class TooSmallWindow : public testing::TestWithParam<const char*> {};

TEST_P(TooSmallWindow, IsLeftAtOnceWithStatus1) {
  TmuxSession session({Kornix}, 80, 24);
  ASSERT_TRUE(session.waitForText("This window has 80 columns and 24 rows.")) << session.capture().screenText();
  EXPECT_TRUE(session.waitForText("Esc, F10 or Ctrl-C leaves kornix.")) << session.capture().screenText();
  session.sendKeys({GetParam()});
  const auto ending = session.waitForExit(1s);
  ASSERT_TRUE(ending) << GetParam() << ": " << session.capture().screenText();
  EXPECT_EQ(ending->status, 1);
  // The program may be gone before the pane shows what it wrote.
  EXPECT_TRUE(session.waitForText("kornix: left at the request to enlarge the window")) << session.capture().screenText();
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Keys, TooSmallWindow, testing::Values("Escape", "F10", "C-c"),
                         [](const testing::TestParamInfo<const char*>& key) {
                           return std::string(key.param) == "C-c" ? std::string("CtrlC") : std::string(key.param);
                         });

TEST(Keys, ADumbTerminalIsRefusedInOneLineNamingTerm) {
  TmuxSession session({"env", "TERM=dumb", Kornix});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending) << session.capture().screenText();
  EXPECT_EQ(ending->status, 2);
  // The program may be gone before the pane shows what it wrote.
  EXPECT_TRUE(session.waitForText("kornix: TERM=dumb cannot place the cursor; kornix needs a full-screen"))
      << session.capture().screenText();
  EXPECT_FALSE(session.capture().contains(FirstItem));
}

}  // namespace
}  // namespace kornix::e2e
