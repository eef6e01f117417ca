/*
 * Checks the main menu at 80 x 25 both as tmux shows it and as the settings file records it. The
 * fixture starts kornix afresh for each test and waits for the first item, so the bodies find a
 * drawn menu. After a key the tests poll until the awaited cell, file content or text appears, or
 * the program ends, and only then compare the rest, since the program redraws in its own time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";
const std::string Title = "F O R   F I L M   &   V I D E O   T A P E S";

// tmux's indexes of the colours the menu uses: the PC's grey, black, bright white and blue.
constexpr int Grey = 7;
constexpr int Black = 0;
constexpr int BrightWhite = 15;
// The settings file numbers blue 1, as the PC does, while tmux shows it as 4; hence Colours{15, 1}
// and CellStyle{15, 4} describe the same pair.
constexpr int Blue = 4;

CellStyle inverse(CellStyle style) {
  std::swap(style.foreground, style.background);
  return style;
}

struct Colours {
  int foreground;
  int background;
  friend bool operator==(const Colours&, const Colours&) = default;
};

// Record 1 of the settings file: foreground and background as 2-byte little-endian integers.
std::optional<Colours> storedColours(const std::filesystem::path& directory) {
  std::ifstream in(directory / "KORNIX.KXF", std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing or half-written file counts as no colours yet, which lets a caller poll: nullopt
  // equals no Colours value.
  if (bytes.size() < 22) return std::nullopt;
  // The bytes 15 0 1 0 give {15, 1}. They are read as unsigned char, so a value above 127 does not
  // turn negative.
  return Colours{bytes[0] | bytes[1] << 8, bytes[2] | bytes[3] << 8};
}

class MainMenu : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.query("#{pane_width}x#{pane_height}"), "80x25");
    ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << screen();
  }

  std::string screen() const { return session.capture().screenText(); }

  TmuxSession session{{Kornix}};
};

TEST_F(MainMenu, ShowsTheTitleTheItemsAndTheLegends) {
  const PaneCapture pane = session.capture();
  std::string shade;
  for (int i = 0; i < 16; ++i) shade += "▓";
  EXPECT_EQ(pane.row(1), shade + "  " + Title + "  " + shade);
  EXPECT_EQ(pane.text(5, 28, 22), " <1> Make New Entries ");
  EXPECT_EQ(pane.text(7, 28, 28), " <2> Edit An Existing Entry ");
  EXPECT_EQ(pane.text(9, 28, 30), " <3> Search / Printed Reports ");
  EXPECT_EQ(pane.text(11, 28, 15), " <4> Utilities ");
  EXPECT_EQ(pane.text(13, 28, 15), " <5> File Name ");
  // Item 5 starts in column 28 and its label takes 15, so "[ " stands in 43 and 44, and 11 columns
  // of name lead up to 56.
  EXPECT_EQ(pane.text(13, 56, 2), "] ");
  EXPECT_EQ(pane.text(15, 28, 11), " <6> Level ");
  EXPECT_EQ(pane.text(19, 30, 18), "Select a function:");
  EXPECT_EQ(pane.text(25, 1, 19), " F1 - TOGGLE COLOR ");
  EXPECT_EQ(pane.text(25, 69, 11), " F10 - DOS ");
}

TEST_F(MainMenu, HighlightIsDrawnInInverseColoursAndFollowsDownAndUp) {
  const CellStyle normal = session.capture().cell(1, 20).style;
  EXPECT_EQ(normal, (CellStyle{Grey, Black}));
  EXPECT_EQ(session.capture().cell(5, 30).style, inverse(normal));
  EXPECT_EQ(session.capture().cell(7, 30).style, normal);

  session.sendKeys({"Down"});
  ASSERT_TRUE(session.waitUntil([&] { return session.capture().cell(7, 30).style == inverse(normal); })) << screen();
  EXPECT_EQ(session.capture().cell(5, 30).style, normal);

  // From item 2 the first Up reaches item 1 and the second wraps round to item 6 in row 15.
  session.sendKeys({"Up", "Up"});
  ASSERT_TRUE(session.waitUntil([&] { return session.capture().cell(15, 30).style == inverse(normal); }))
      << screen();
  EXPECT_EQ(session.capture().cell(5, 30).style, normal);
  EXPECT_EQ(session.capture().cell(7, 30).style, normal);
}

TEST_F(MainMenu, F1StoresBrightWhiteOnBlueAndRedrawsInThem) {
  session.sendKeys({"F1"});
  ASSERT_TRUE(session.waitUntil([&] { return storedColours(session.directory()) == Colours{15, 1}; }));
  ASSERT_TRUE(session.waitUntil([&] { return session.capture().cell(1, 20).style == CellStyle{BrightWhite, Blue}; }))
      << screen();
  // Inverse: the background as foreground; the foreground, shown as a background, loses its brightness.
  EXPECT_EQ(session.capture().cell(5, 30).style, (CellStyle{Blue, Grey}));
}

TEST_F(MainMenu, F10LeavesAndTheFarewellStaysInTheRestoredTerminal) {
  session.sendKeys({"F10"});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending) << screen();
  EXPECT_EQ(ending->status, 0);
  EXPECT_EQ(ending->signal, 0);
  EXPECT_TRUE(session.waitForText(Title + "   Finished")) << screen();
  // The wait above has already seen the farewell, so the missing item is not merely a pane that
  // lags behind.
  EXPECT_FALSE(session.capture().contains("Make New Entries")) << screen();
}

}  // namespace
}  // namespace kornix::e2e
