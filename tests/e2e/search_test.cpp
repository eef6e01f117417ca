/*
 * Follows a catalogue from typing its entries to searching, reporting and listing them with the
 * indexes on. One shell command runs kornix, builds the indexes, changes the settings and runs
 * kornix again, all in the same session. SetUp types the entries in the first run, leaves it with
 * F10 and waits for the menu of the second, where the tests begin. The expected orders and numbers
 * follow from the four titles and the order in which SetUp types them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

// Visit is built from this at start-up, so it must stay defined above it. In Visit the && lets dd
// write only after a successful reindex; seek=22 passes the 22 bytes of record 1, and conv=notrunc
// keeps the rest of the file.
const std::string Bin = KORNIX_BINARY_DIR;

// The whole way of a user in a real terminal: kornix types four entries; kornix-utility reindex builds the
// indexes, and the settings get the index switch on (record 2, offset 0); kornix starts again for the searches.
const std::string Visit = Bin + "/kornix; " + Bin + "/kornix-utility reindex && printf '\\001' | " +
                          "dd of=KORNIX.KXF bs=1 seek=22 conv=notrunc 2>/dev/null; " + Bin + "/kornix";

// Also cuts a text that is longer than the width.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Only "\r\n" ends a line; whatever follows the last one is left out, so a report that ends with a
// line end gives no empty line at the end.
std::vector<std::string> crLfLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

class Search : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << screen();
    session.type("1");
    int entry = 1;
    // The order gives the entry numbers 1 to 4. ZULU, number 3, is the one title without STAR,
    // which the searches have to pass over.
    for (const char* title : {"STAR WARS", "STARDUST", "ZULU", "A STAR IS BORN"}) {
      ASSERT_TRUE(session.waitForText("ENTRY:          " + std::to_string(entry))) << screen();
      session.type(title);
      session.sendKeys({"F5"});
      ++entry;
    }
    ASSERT_TRUE(session.waitForText("ENTRY:          5")) << screen();
    session.sendKeys({"Escape"});
    ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << screen();
    session.sendKeys({"F10"});
    // Both runs of kornix show the same items, so the wait is for the index switch, which is set
    // between them.
    ASSERT_TRUE(session.waitForText("INDEX [ ON  ]")) << screen();
  }

  std::string screen() const { return session.capture().screenText(); }
  // Waits for the result screen to show the title on row 4.
  bool shows(const std::string& title) const {
    return session.waitUntil([&] {
      // Title and legend are read from one capture, so they belong to the same picture. Filling
      // the title up to 40 cells keeps a longer title with the same beginning from matching.
      const PaneCapture pane = session.capture();
      return pane.text(4, 8, 40) == padded(title, 40) && pane.contains(" F1 - SEARCH AGAIN ");
    });
  }

  TmuxSession session{{"sh", "-c", Visit}};
};

// A blank sorts before D, so the index holds A STAR IS BORN, STAR WARS, STARDUST and ZULU in this
// order. The search has to start at the first title that begins with STAR; A STAR IS BORN, which
// has the word further on, comes up only when F2 goes back past the start.
TEST_F(Search, ToTheScreenF1GoesThroughTheMatchesOfTheTitleIndexAndF2Back) {
  session.type("3");
  ASSERT_TRUE(session.waitForText("[ INDEX ON ]")) << screen();
  session.type("STAR");
  session.sendKeys({"F6"});
  ASSERT_TRUE(shows("STAR WARS")) << screen();
  session.sendKeys({"F1"});
  ASSERT_TRUE(shows("STARDUST")) << screen();
  session.sendKeys({"F2"});
  ASSERT_TRUE(shows("STAR WARS")) << screen();
  session.sendKeys({"F2"});
  ASSERT_TRUE(shows("A STAR IS BORN")) << screen();
  session.sendKeys({"F2"});
  ASSERT_TRUE(session.waitForText("NO OTHER MATCHES IN INDEX.")) << screen();
  session.sendKeys({"Escape"});
  ASSERT_TRUE(session.waitForText("NO OTHER MATCHES FOUND")) << screen();
  session.type("x");
  ASSERT_TRUE(session.waitForText("ENTER THE INFORMATION")) << screen();
}

TEST_F(Search, ADiskReportHoldsTheHeaderTheMatchesAndTheTotal) {
  session.type("3");
  ASSERT_TRUE(session.waitForText("[ INDEX ON ]")) << screen();
  // F2 throws away a key typed behind it, so each waits for the one before to show.
  for (const char* mode : {" F2 - CONTINUOUS", " F2 - SINGLE ", " F2 - DISK "}) {
    session.sendKeys({"F2"});
    ASSERT_TRUE(session.waitForText(mode)) << screen();
  }
  session.type("STAR");
  session.sendKeys({"F8"});
  ASSERT_TRUE(session.waitForText("use for this report:")) << screen();
  session.type("REPORT");
  session.sendKeys({"Enter"});
  // Waits for the end of the search, so that the report is not read while it is still being
  // written.
  ASSERT_TRUE(session.waitForText("NO OTHER MATCHES FOUND")) << screen();

  const std::vector<std::string> lines = crLfLines(session.directory() / "REPORT.DOC");
  // 12 lines before the first entry, 6 for each of the three matches and the total: 31.
  ASSERT_EQ(lines.size(), 12u + 3 * 6 + 1);
  EXPECT_EQ(lines[0], "LISTING OF VIDEOS THAT MATCH THE FOLLOWING:");
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], "           TITLE: STAR");
  EXPECT_EQ(lines[7], "           VALUE: ");
  const std::size_t firstEntry = 12;
  // The report lists the matches by entry number, not by title, so A STAR IS BORN comes last, and
  // number 3 is missing.
  const char* const titles[] = {"STAR WARS", "STARDUST", "A STAR IS BORN"};
  const char* const numbers[] = {" 1 ", " 2 ", " 4 "};
  for (std::size_t n = 0; n < 3; ++n) {
    const std::size_t at = firstEntry + 6 * n;
    // 38 + 3 + 38 = 79 characters, as wide as the line of dashes that ends the entry. Fields that
    // were not filled in appear as blanks in their full width.
    EXPECT_EQ(lines[at], padded(titles[n], 38) + " - " + std::string(38, ' ')) << n;
    EXPECT_EQ(lines[at + 1], "") << n;
    EXPECT_EQ(lines[at + 2], "   DIRECTOR: " + std::string(56, ' ')) << n;
    EXPECT_EQ(lines[at + 3], "       NOTE: " + std::string(25, ' ')) << n;
    EXPECT_EQ(lines[at + 4], "  CATALOG #: " + std::string(14, ' ') + "    ENTRY NUMBER: " + numbers[n] +
                                 "    VALUE: $" + std::string(8, ' '))
        << n;
    EXPECT_EQ(lines[at + 5], std::string(79, '-')) << n;
  }
  // No entry was given a value, so the total is zero.
  EXPECT_EQ(lines.back(), "TOTAL VALUE: $       0.00");
}

TEST_F(Search, TheAlphabeticalListingGoesThroughTheRebuiltTitleIndex) {
  session.type("3");
  ASSERT_TRUE(session.waitForText("[ INDEX ON ]")) << screen();
  session.sendKeys({"F4"});
  ASSERT_TRUE(session.waitForText("F1 - Alphabetically by Title")) << screen();
  session.sendKeys({"F1"});
  for (const char* title : {"A STAR IS BORN", "STAR WARS", "STARDUST", "ZULU"}) {
    ASSERT_TRUE(shows(title)) << title << "\n" << screen();
    // Goes on to the next title. After ZULU there is none, and the same key has to bring the
    // message checked behind the loop.
    session.sendKeys({"F1"});
  }
  ASSERT_TRUE(session.waitForText("NO OTHER MATCHES FOUND")) << screen();
}

}  // namespace
}  // namespace kornix::e2e
