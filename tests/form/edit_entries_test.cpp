/*
 * Plays scripted key strokes into the program's entry editing and checks both the screen it ends
 * on and the records it leaves on disk. The fixture writes a control record and twenty entries
 * before a test starts. The first character of a key string is the main-menu choice, 2 for
 * editing, so "225{Enter}" asks for entry 25. Runs within one test share the files of the working
 * directory, so a later run starts from what an earlier one saved. Screen texts are read by row,
 * column and width.
 */
#include <gtest/gtest.h>

#include "catalog/catalog_record.h"
#include "form/form_catalog.h"
#include "platform/record_file.h"
#include "support/scenario.h"
#include "support/sparse_file.h"

namespace kornix::testing {
namespace {

using catalog::Field;
namespace entrystatus = catalog::entrystatus;

// The assertions read fixed widths that must equal the lengths of these texts, blanks at the ends
// included: 28, 15 and 33. With the prompt in columns 1 to 28, a typed number starts in column 29.
const std::string Prompt = "ENTER ENTRY NUMBER TO EDIT: ";
const std::string Deleted = " ENTRY DELETED ";
const std::string NoInformation = " NO INFORMATION HAS BEEN ENTERED ";

// Twenty entries titled ENTRY 1 to ENTRY 20 at level ADVANCED.
class EditEntries : public ::testing::Test {
 protected:
  // The count in the control record has to match the entries written below it; the tests of the
  // upper limit and of browsing past the end rely on 20 being the last entry.
  void SetUp() override {
    writeControl(3, 20);
    for (std::uint32_t entry = 1; entry <= 20; ++entry) {
      writeEntry(3, entry, {{Field::Title, "ENTRY " + std::to_string(entry)}, {Field::Renamable2, "SECOND PAGE"}});
    }
  }
  // Constructed before SetUp runs and destroyed after the test, so it is in place while the
  // helpers open the catalogue by bare file names.
  WorkingDirectory directory;
};

TEST_F(EditEntries, ThePromptShowsEachCharacterAsItsDigitValue) {
  RunResult result = runKornix("2");
  EXPECT_EQ(result.waitingText(6, 1, 28), Prompt);
  EXPECT_EQ(result.waitingText(25, 63, 17), " F10 - MAIN MENU ");
  EXPECT_EQ(result.waiting.shownCursorColumn(), 29);

  result = runKornix("2x");
  EXPECT_EQ(result.waitingText(6, 29, 2), "0 ") << "a letter shows 0";
  result = runKornix("2x{Enter}");
  EXPECT_EQ(result.waitingText(6, 29, 7), std::string(7, ' ')) << "0 draws the prompt afresh";
  EXPECT_EQ(result.waitingText(8, 1, 10), std::string(10, ' '));
  result = runKornix("21x{BS}");
  EXPECT_EQ(result.waitingText(6, 29, 8), "1       ") << "Backspace shows the number typed before the letter";
  // The first Backspace removes the x, the second the 1, and the third finds nothing. Neither it
  // nor Left may move the starting point, so the 7 lands in column 29.
  result = runKornix("21x{BS}{BS}{BS}{Left}7");
  EXPECT_EQ(result.waitingText(6, 29, 2), "7 ") << "Backspace with nothing typed leaves it empty";
  result = runKornix("2123456789{BS}");
  EXPECT_EQ(result.waitingText(6, 29, 10), "12345678  ") << "no digit of a longer number is left behind";
}

TEST_F(EditEntries, ANumberAboveTheCountIsRefusedAndThePromptComesBack) {
  RunResult result = runKornix("225{Enter}");
  // After Enter the number stands right-aligned in five columns, like the count in the message.
  EXPECT_EQ(result.waitingText(6, 29, 5), "   25");
  EXPECT_EQ(result.waitingPicture(8, 11),
            "This number enter is greater than the\n"
            "\n"
            "number of entries so far (   20).\n"
            "Push any key to start over...\n");
  result = runKornix("225{Enter}x");
  EXPECT_EQ(result.waitingText(8, 1, 37), std::string(37, ' '));
  EXPECT_EQ(result.waitingText(6, 1, 28), Prompt);
}

// Entry numbers are whole: a fraction within 1 and the count is rounded to the nearest entry; the prompt
// takes 22 characters and rings the bell for more, dropping them.
TEST_F(EditEntries, AFractionIsRoundedAndTheTwentyThirdCharacterIsDropped) {
  struct Typed {
    std::string keys;
    int entry;
  };
  // A half goes up: 2.5 gives 3, where rounding to even would give 2. The last case types 21 zeros
  // and a 1, exactly 22 characters, so the 7 is the 23rd; if it were kept, the number would be 17.
  for (const Typed& typed : {Typed{"2.4", 2}, Typed{"2.5", 3}, Typed{"19.6", 20},
                             Typed{std::string(21, '0') + "1" + "7", 1}}) {
    const RunResult result = runKornix("2" + typed.keys + "{Enter}");
    const std::string number = std::to_string(typed.entry);
    // Nine columns take in the cell behind a one-digit number, so ENTRY 2 cannot pass for ENTRY
    // 20.
    EXPECT_EQ(result.waitingText(4, 8, 9), padded("ENTRY " + number, 9)) << typed.keys;
    EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY:" + std::string(11 - number.size(), ' ') + number)
        << typed.keys << ": row 1 shows the whole number";
  }
  RunResult result = runKornix("2" + std::string(22, '9') + "8");
  EXPECT_EQ(result.waitingText(6, 29, 23), std::string(22, '9') + " ");
  result = runKornix("220.6{Enter}");
  EXPECT_EQ(result.waitingText(10, 1, 33), "number of entries so far (   20).") << "above the count before rounding";
  // 0.6 would round to 1, a valid entry, so the lower limit must be tested on the number as typed.
  result = runKornix("20.6{Enter}");
  EXPECT_EQ(result.waitingText(6, 1, 28), Prompt) << "below 1 before rounding: the prompt afresh";
  EXPECT_EQ(result.waitingText(6, 29, 5), std::string(5, ' '));
}

TEST_F(EditEntries, TheChosenEntryIsShownWithItsNumber) {
  const RunResult result = runKornix("212{Enter}");
  // The label and a mark fill columns 1 to 7, the text columns 8 to 47, and the closing mark
  // column 48.
  EXPECT_EQ(result.waitingText(4, 1, 48), "TITLE \x11" + padded("ENTRY 12") + "\x10");
  EXPECT_EQ(result.waitingAttribute(4, 8), 0x70) << "the stored text in inverse colours";
  EXPECT_EQ(result.waitingText(20, 3, 20), std::string(20, ' ')) << "LOADING... is taken away";
}

TEST_F(EditEntries, BrowsingStopsAtTheFirstAndTheLastEntry) {
  RunResult result = runKornix("21{Enter}{F1}");
  EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY:          1");
  result = runKornix("220{Enter}{F2}");
  EXPECT_EQ(result.waitingText(4, 8, 8), "ENTRY 20");
  result = runKornix("25{Enter}{F2}{F2}{F1}");
  EXPECT_EQ(result.waitingText(4, 8, 8), "ENTRY 6 ");
  EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY:          6");
}

TEST_F(EditEntries, ChangesAreDroppedByBrowsingAndByChoosingAnother) {
  // Entry 5 is overtyped, left for entry 6 and loaded again, so F5 saves the reloaded text. Had
  // the typing survived the moves, the title would begin with CHANGED.
  runKornix("25{Enter}CHANGED{F2}{F1}{F5}");
  EXPECT_EQ(readEntry(5).field(Field::Title), padded("ENTRY 5"));
  runKornix("25{Enter}CHANGED{F9}5{Enter}{F5}");
  EXPECT_EQ(readEntry(5).field(Field::Title), padded("ENTRY 5"));
  // Esc leaves the number prompt for the main menu, where 1 opens the new-entry form.
  const RunResult result = runKornix("25{Enter}{F9}{Esc}1");
  EXPECT_EQ(result.waitingText(4, 8, 40), std::string(40, '\xB1')) << "the new-entry form starts empty";
}

TEST_F(EditEntries, SavingAnEditKeepsLinksAndReservedBytesAndReturnsToThePrompt) {
  {
    // The braces end the life of this RecordFile before the program works on the same file. The
    // singles at 119 and 127 take four bytes each and so end just before the marked bytes 123 and
    // 131.
    platform::RecordFile dat = platform::RecordFile::open("VIDEOS.DAT", catalog::DatRecordLength);
    platform::Record record = dat.read(7);
    for (std::size_t reserved : {123u, 131u, 138u, 189u, 199u}) record.bytes()[reserved] = 'R';
    record.setSingle(119, 9);
    record.setSingle(127, 5);
    dat.write(7, record);
  }
  catalog::CatalogRecord before = readEntry(7);
  // NEW overwrites the first three characters of ENTRY 7, which gives NEWRY 7. On page 2, Down
  // skips Renamable2, so PRODUCER goes into Renamable3 and SECOND PAGE must survive.
  const RunResult result = runKornix("27{Enter}NEW{PgDn}{Down}PRODUCER{F5}");
  EXPECT_EQ(result.waitingText(6, 1, 28), Prompt);
  const catalog::CatalogRecord after = readEntry(7);
  EXPECT_EQ(after.field(Field::Title), padded("NEWRY 7"));
  EXPECT_EQ(after.field(Field::Renamable3), padded("PRODUCER"));
  EXPECT_EQ(after.field(Field::Renamable2), padded("SECOND PAGE"));
  // Turns the record read before the edit into the expected one: typed fields get their new text,
  // and fields the fixture never filled are expected as empty text. Comparing the whole DAT part
  // then also covers the links and the marked bytes, which no field assertion would reach.
  before.setField(Field::Title, "NEWRY 7");
  before.setField(Field::Renamable3, "PRODUCER");
  before.setField(Field::Renamable4, "");
  for (int n = 5; n <= 10; ++n) before.setField(catalog::renamableField(n), "");
  for (Field f : {Field::Stars, Field::Director, Field::CatalogNo, Field::Renamable1, Field::Value}) before.setField(f, "");
  before.setField(Field::Renamable2, "SECOND PAGE");
  EXPECT_EQ(after.part(catalog::RecordPart::Dat), before.part(catalog::RecordPart::Dat));
  EXPECT_EQ(readControl().entryCount, 20) << "editing never writes the count";
}

TEST_F(EditEntries, DeletingTwiceEmptiesTheEntryAndSavingBringsItBack) {
  RunResult result = runKornix("23{Enter}{F4}");
  EXPECT_EQ(result.waitingText(4, 60, 15), Deleted);
  EXPECT_EQ(readEntry(3).status(), entrystatus::Deleted);

  // A new run loads the status the first one wrote, so F4 now meets a deleted entry and moves it
  // on to Empty.
  result = runKornix("23{Enter}{F4}");
  EXPECT_EQ(result.waitingText(4, 60, 15), std::string(15, ' '));
  EXPECT_EQ(result.waitingText(22, 12, 33), NoInformation);
  EXPECT_EQ(readEntry(3).status(), entrystatus::Empty);
  EXPECT_EQ(readEntry(3).field(Field::Title), padded("ENTRY 3")) << "the data stays";

  result = runKornix("23{Enter}{F5}");
  EXPECT_EQ(readEntry(3).status(), entrystatus::InUse);
  EXPECT_EQ(result.waitingText(6, 1, 28), Prompt);
}

TEST_F(EditEntries, TypedChangesAreNotWrittenByDeleting) {
  // Both pages hold unsaved typing when F4 is pressed; only the status may reach the files.
  runKornix("24{Enter}CHANGED{PgDn}X{PgUp}{F4}");
  const catalog::CatalogRecord record = readEntry(4);
  EXPECT_EQ(record.status(), entrystatus::Deleted);
  EXPECT_EQ(record.field(Field::Title), padded("ENTRY 4"));
  EXPECT_EQ(record.field(Field::Renamable2), padded("SECOND PAGE"));
}

TEST_F(EditEntries, BrowsingFromADeletedEntryToAnEmptyOneChangesTheNotices) {
  writeEntry(3, 9, {{Field::Title, "GONE"}}, entrystatus::Deleted);
  writeEntry(3, 10, {{Field::Title, "NOTHING"}}, entrystatus::Empty);
  RunResult result = runKornix("29{Enter}");
  EXPECT_EQ(result.waitingText(4, 60, 15), Deleted);
  EXPECT_EQ(result.waitingText(22, 12, 33), std::string(33, ' '));
  // F2 moves from the deleted entry 9 to the empty entry 10, so one notice must go as the other
  // appears.
  result = runKornix("29{Enter}{F2}");
  EXPECT_EQ(result.waitingText(4, 60, 15), std::string(15, ' '));
  EXPECT_EQ(result.waitingText(22, 12, 33), NoInformation);
  result = runKornix("29{Enter}{F2}{F2}");
  EXPECT_EQ(result.waitingText(22, 12, 35), std::string(35, ' ')) << "the notice goes with the next load";
}

TEST_F(EditEntries, LoadingSanitisesTheCellsButShowsTheStoredText) {
  // The literals are split because a hex escape takes in all hex digits that follow: "\xC4B" would
  // be read as one escape.
  writeEntry(3, 1, {{Field::Title, "A\xC4" "B\x82" "C\xE1" "D\x01" "E\xFE"}, {Field::Renamable2, "\xB0X"}});
  const RunResult result = runKornix("21{Enter}");
  EXPECT_EQ(result.waitingText(4, 8, 10), "A\xC4" "B\x82" "C\xE1" "D E\xFE") << "the stored characters on page 1";

  // Saving without typing writes the cells, not the text on the screen, so the characters replaced
  // on loading are lost in the file.
  runKornix("21{Enter}{F5}");
  const catalog::CatalogRecord saved = readEntry(1);
  EXPECT_EQ(saved.field(Field::Title), padded("A B\x82" "C\xE1" "D E ")) << "196, 1 and 254 saved as blanks";
  EXPECT_EQ(saved.field(Field::Renamable2), padded(" X"));
}

TEST_F(EditEntries, AnEntryBeyondTheEndOfTheFilesLoadsAsBlanks) {
  // Raises the count to 25 at a level that also uses the third file, and lengthens only
  // VIDEOS.DAT. Entry 23 is then within the count, but the other two files have no record for it.
  writeControl(5, 25);
  lengthenSparsely(directory.file("VIDEOS.DAT"), 25, catalog::DatRecordLength);
  const RunResult result = runKornix("223{Enter}{PgDn}{PgDn}");
  EXPECT_EQ(result.waitingText(10, 9, 35), std::string(35, ' ')) << "page 3 of an entry never written";
  runKornix("223{Enter}{F5}");
  EXPECT_EQ(readEntry(23).field(Field::Studio), padded("", 35));
  EXPECT_EQ(readEntry(23).status(), entrystatus::InUse);
}

}  // namespace
}  // namespace kornix::testing
