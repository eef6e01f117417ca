/*
 * Runs the program on a script of keys and compares the screen on which it then waits for more
 * input: text, colour attributes, shown page and cursor. Each case first writes a control file,
 * because the level in it decides how many form pages there are, and then types its way from the
 * main menu into the form. The page moves run twice, with a screen page for each form page and
 * with single-page display.
 */
#include <gtest/gtest.h>

#include "form/form_catalog.h"
#include "platform/record_file.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

// The low four bits are the foreground and the high four the background, so 0x70 is 0x07 with the
// two colours exchanged.
constexpr std::uint8_t Normal = 0x07;
constexpr std::uint8_t Inverse = 0x70;
// Both hints are padded to the same 22 columns, so one read of 22 characters from column 50 can be
// compared with either.
const std::string PageDownHint = " PgDn - NEXT PAGE     ";
const std::string PageUpHint = " PgUp - PREVIOUS PAGE ";

class FormLayout : public ::testing::Test {
 protected:
  // Built before the test body runs, so the files that writeControl and writeEntry put in the
  // current directory land here, apart from those of other tests.
  WorkingDirectory directory;
};

TEST_F(FormLayout, PageTwoRepeatsTitleAndStarsAboveItsNineFields) {
  writeControl(5, 0);
  // PgDn puts the cursor in the first field that belongs to page 2, so "Costar" goes into
  // CO-STAR(s) and not into the repeated TITLE or STAR(s).
  const RunResult result = runKornix("1Title here{Down}Stars{PgDn}Costar");
  EXPECT_EQ(result.waitingPicture(1, 24),
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ INFORMATION ENTRY SCREEN ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ENTRY:          1\n"
            "\n\n"
            "TITLE ◄Title here▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "STAR(s) ◄Stars▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "CO-STAR(s) ◄Costar▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "PRODUCER ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "OTHER ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "TYPE ◄▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "YEAR ◄▒▒▒▒▒▒▒▒►\n"
            "                                                  PgUp - PREVIOUS PAGE\n"
            "RATING ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►                     PgDn - NEXT PAGE\n"
            "\n"
            "REVIEW-1 ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "REVIEW-2 ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "REVIEW-3 ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n");
  EXPECT_EQ(result.waiting.shownPage(), 2);
  EXPECT_EQ(result.waitingRow(25), std::string(80, ' ')) << "pages 2 and 3 have no legend";
  EXPECT_EQ(result.waitingAttribute(4, 8), Normal) << "the header lines stand in the normal colours";
}

TEST_F(FormLayout, PageThreeRepeatsDirectorToo) {
  writeControl(5, 0);
  const RunResult result = runKornix("1{Down}{Down}Director{PgDn}{PgDn}Studio");
  // The picture starts at row 8 because DIRECTOR is the repeated line in question. Row 18 holds
  // TIME with no PgDn hint beside it, since page 3 is the last.
  EXPECT_EQ(result.waitingPicture(8, 21),
            "DIRECTOR ◄Director▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "STUDIO ◄Studio▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "SOUNDTRACK ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "SCREENPLAY ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "COMMENT ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "                                                  PgUp - PREVIOUS PAGE\n"
            "TIME ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "LOCATION ◄▒▒▒▒►\n"
            "\n");
  EXPECT_EQ(result.waiting.shownPage(), 3);
}

struct Hints {
  int level;
  bool pageDownOnPageOne;
  bool pageTwo;
  bool pageDownOnPageTwo;
};

TEST_F(FormLayout, PageHintsFollowTheLevel) {
  // Level 1 has one page, levels 3 and 4 have two and level 5 has three. The hint on a page and
  // the page it leads to must agree, so both are checked for each level.
  for (const Hints h : {Hints{1, false, false, false}, Hints{3, true, true, false}, Hints{4, true, true, false},
                        Hints{5, true, true, true}}) {
    forgetCatalogue();
    writeControl(h.level, 0);
    RunResult result = runKornix("1");
    // The comparison is set against the flag, so a hint that appears at level 1, where no page
    // follows, fails just as a missing one does at level 3.
    EXPECT_EQ(result.waitingText(17, 50, 22) == PageDownHint, h.pageDownOnPageOne) << h.level;
    result = runKornix("1{PgDn}");
    EXPECT_EQ(result.waiting.shownPage(), h.pageTwo ? 2 : 1) << h.level << ": PgDn leads to page 2 where there is one";
    // Everything below looks at page 2, which level 1 does not have.
    if (!h.pageTwo) continue;
    EXPECT_EQ(result.waitingText(17, 50, 22), PageUpHint) << h.level;
    EXPECT_EQ(result.waitingAttribute(17, 50), Inverse) << h.level;
    EXPECT_EQ(result.waitingText(18, 50, 22) == PageDownHint, h.pageDownOnPageTwo) << h.level;
    result = runKornix("1{PgDn}{PgDn}");
    EXPECT_EQ(result.waiting.shownPage(), h.pageDownOnPageTwo ? 3 : 2) << h.level;
    result = runKornix("1{PgDn}{PgDn}{PgDn}");
    EXPECT_EQ(result.waiting.shownPage(), h.pageDownOnPageTwo ? 3 : 2) << h.level << ": nothing after page 3";
  }
}

TEST_F(FormLayout, MarkersStandInTheMarkerColourAndTheFillInTheForeground) {
  directory.write("KORNIX.KXF", settingsBytes(15, 1));
  const RunResult result = runKornix("1");
  EXPECT_EQ(result.waitingAttribute(4, 7), 0x1E) << "marker colour 14 with foreground 15";
  // Column 48 is the right marker: the left one stands in column 7 and the 40 cells of TITLE fill
  // columns 8 to 47.
  EXPECT_EQ(result.waitingAttribute(4, 48), 0x1E);
  EXPECT_EQ(result.waitingAttribute(4, 8), 0x1F);
  EXPECT_EQ(result.waitingAttribute(4, 1), 0x1F);
  EXPECT_EQ(result.waitingAttribute(25, 2), 0x71) << "the legend in inverse colours";
}

TEST_F(FormLayout, RenamedLabelsKeepTheColumnsOfTheFields) {
  writeControl(3, 0);
  platform::RecordFile control = platform::RecordFile::open("VIDEOS.KXR", 14);
  platform::Record label4(14);
  label4.setText(0, 14, "DISTRIBUT");
  control.write(9, label4);
  control.close();

  const RunResult result = runKornix("1{PgDn}");
  // Row 12 of page 2 normally reads OTHER, five letters, a blank and the marker in column 7. The
  // longer name gets the same five columns, so the marker and the first cell stay in columns 7 and
  // 8.
  EXPECT_EQ(result.waitingText(12, 1, 8), "DISTR \x11\xB1") << "the label cut to five letters";
}

TEST_F(FormLayout, TheEditLegendAndTheEntryNumber) {
  writeControl(1, 20);
  for (std::uint32_t entry = 1; entry <= 20; ++entry) writeEntry(1, entry, {{catalog::Field::Title, "T"}});
  const RunResult result = runKornix("212{Enter}");
  // The number is set flush right: 12 takes the last two of the 18 columns, where a one-digit
  // entry would take one.
  EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY:         12");
  EXPECT_EQ(result.waitingText(1, 18, 22), " EDIT / CHANGE SCREEN ");
  EXPECT_EQ(result.waitingRow(25),
            " F1/2 - BWD/FWD   F4 - DELETE   F5 - SAVE                 F9 - NEW   F10 - MENU ");
}

class PageMoves : public FormLayout, public ::testing::WithParamInterface<bool> {
 protected:
  // The keys from the main menu: F6 first turns single-page display on.
  static std::string keys(const std::string& form) { return (GetParam() ? "{F6}1" : "1") + form; }
};

TEST_P(PageMoves, TextTypedOnEveryPageIsThereWhenTheUserComesBack) {
  writeControl(5, 0);
  const RunResult result = runKornix(keys("Top{PgDn}Second{PgDn}Third{PgUp}{PgUp}"));
  EXPECT_EQ(result.waitingText(4, 8, 5), "Top\xB1\xB1");
  EXPECT_EQ(result.waiting.cursorVisible(), true);
  EXPECT_EQ(result.waiting.shownCursorRow(), 4);
  EXPECT_EQ(result.waiting.shownCursorColumn(), 8) << "the cursor on the first cell of TITLE";
  EXPECT_EQ(result.waitingAttribute(4, 8), GetParam() ? Inverse : Normal)
      << "single-page display paints the page afresh from the form";

  const RunResult second = runKornix(keys("Top{PgDn}Second{PgDn}Third{PgUp}"));
  EXPECT_EQ(second.waitingText(8, 13, 7), "Second\xB1");
  EXPECT_EQ(second.waitingText(4, 8, 4), "Top\xB1");
  // Column 13 is the first cell of CO-STAR(s), whose label, blank and marker take 12 columns.
  // Coming back puts the cursor there and not behind the text typed earlier.
  EXPECT_EQ(second.waiting.shownCursorColumn(), 13);
  const RunResult third = runKornix(keys("Top{PgDn}Second{PgDn}Third{PgUp}{PgDn}"));
  EXPECT_EQ(third.waitingText(10, 9, 6), "Third\xB1");
  EXPECT_EQ(third.waitingText(8, 11, 4), "\xB1\xB1\xB1\xB1") << "page 3 repeats DIRECTOR, empty here";
}

TEST_P(PageMoves, EnterGoesRoundTheFieldsOfOnePage) {
  writeControl(3, 0);
  // Page 1 has six fields, so six times Enter makes one full round and ends where it began.
  RunResult result = runKornix(keys("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_EQ(result.waiting.shownCursorRow(), 4) << "after VALUE comes TITLE";
  result = runKornix(keys("{Up}"));
  EXPECT_EQ(result.waiting.shownCursorRow(), 14) << "before TITLE comes VALUE";
  EXPECT_EQ(result.waiting.shownCursorColumn(), 9);
  result = runKornix(keys("{PgDn}{Up}"));
  EXPECT_EQ(result.waiting.shownCursorRow(), 24);
  EXPECT_EQ(result.waiting.shownPage(), GetParam() ? 1 : 2) << "single-page display keeps every page on one";
  result = runKornix(keys("{PgDn}{Up}{Down}"));
  // REVIEW-3 in row 24 is the last field, and Down from it goes to CO-STAR(s) in row 8. The
  // repeated header lines above are not part of the round.
  EXPECT_EQ(result.waiting.shownCursorRow(), 8);
}

// Runs each PageMoves case with false and true, and keys() turns true into a leading F6 at the
// main menu.
INSTANTIATE_TEST_SUITE_P(SinglePage, PageMoves, ::testing::Bool());

}  // namespace
}  // namespace kornix::testing
