/*
 * Drives the form for new entries with scripted keystrokes, then checks the screen left waiting
 * and the records and control data on disk. Every runKornix starts the program again on the files
 * already there; forgetCatalogue gives the next run an empty catalogue. Entries are numbered from
 * the stored count, passing over records in use, and linked to their neighbours as they are saved.
 * The CopyPrompt tests run at several catalogue levels, because the higher ones add a second page.
 */
#include <gtest/gtest.h>

#include "catalog/catalog_record.h"
#include "form/form_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;

class NewEntries : public ::testing::Test {
 protected:
  WorkingDirectory directory;
};

TEST_F(NewEntries, ThreeEntriesInARowAreChainedAndCountedAsTheyAreSaved) {
  // The script ends without leaving the form, so the screen checked is the empty form for entry 4
  // and the count is read while the program still waits there.
  RunResult result = runKornix("1Alpha{F5}Beta{F5}Gamma{F5}");
  EXPECT_EQ(result.waitingPicture(1, 14),
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ INFORMATION ENTRY SCREEN ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ENTRY:          4\n"
            "\n\n"
            "TITLE ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "STAR(s) ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "DIRECTOR ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "CATALOG NO. ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "NOTE ◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►\n"
            "\n"
            "VALUE ◄$▒▒▒▒▒▒▒▒►\n")
      << "the form opens again, empty, for the next number";
  EXPECT_EQ(result.waitingRow(25),
            " F3 - COPY LAST ENTRY                    F5 - SAVE                 F10 - MENU   ");
  EXPECT_EQ(readControl().entryCount, 3) << "every save counts its entry, so that a closed terminal loses none";

  // Without this the second run would go on from the three saved entries and number its own from
  // 4.
  forgetCatalogue();
  result = runKornix("1Alpha{F5}Beta{F5}Gamma{F5}{Esc}");
  struct Link {
    std::uint32_t entry;
    const char* title;
    float previous;
    float next;
  };
  // An entry at either end of the chain points to itself: entry 1 has 1 as its previous entry and
  // entry 3 has 3 as its next. Beta in the middle shows 1 and 3.
  for (const Link& link : {Link{1, "Alpha", 1, 2}, Link{2, "Beta", 1, 3}, Link{3, "Gamma", 2, 3}}) {
    const catalog::CatalogRecord record = readEntry(link.entry);
    EXPECT_EQ(record.field(Field::Title), padded(link.title)) << link.entry;
    EXPECT_EQ(record.field(Field::Stars), padded("")) << link.entry;
    EXPECT_EQ(record.status(), catalog::entrystatus::InUse) << link.entry;
    EXPECT_EQ(record.previousEntry(), link.previous) << link.entry;
    EXPECT_EQ(record.nextEntry(), link.next) << link.entry;
  }
  // Three records of 200 bytes each: saving leaves no spare record at the end of the file.
  EXPECT_EQ(directory.read("VIDEOS.DAT").size(), 3u * 200u);
  const ControlRecords control = readControl();
  EXPECT_EQ(control.entryCount, 3);
  EXPECT_EQ(control.lastEntry, 3);
  EXPECT_EQ(control.lastEntryPadding, "    ");
  EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ") << "back at the menu";
}

TEST_F(NewEntries, AnEntryIsPlacedPastTheRecordsInUse) {
  // The stored count says 10 although entries 1 to 12 are in use and 13 has status 0. The search
  // begins at 11, passes 11 and 12 and takes 13, so the count ends as 10 + 2 + 1 = 13.
  writeControl(1, 10);
  for (std::uint32_t entry = 1; entry <= 12; ++entry) writeEntry(1, entry, {{Field::Title, "OLD"}});
  writeEntry(1, 13, {{Field::Title, "EMPTY"}}, 0);

  const RunResult result = runKornix("1New{F5}{Esc}");
  EXPECT_EQ(readEntry(13).field(Field::Title), padded("New"));
  EXPECT_EQ(readEntry(12).field(Field::Title), padded("OLD"));
  EXPECT_EQ(readControl().entryCount, 13) << "two records passed over, then one saved";

  const RunResult waiting = runKornix("1");
  EXPECT_EQ(waiting.waitingText(1, 60, 18), " ENTRY:         14") << "the count read again at the menu";
  EXPECT_EQ(waiting.waitingText(10, 50, 29), std::string(29, ' ')) << "the searching message is taken away";
}

TEST_F(NewEntries, EveryStatusFromOneToTwelveKeepsItsRecord) {
  // With a count of 0 the search begins at entry 1 and meets the four statuses in turn. The
  // records with 1, 9 and 12 are passed over and the one with 13 is written over.
  writeControl(1, 0);
  const int statuses[] = {1, 9, 12, 13};
  for (std::uint32_t entry = 1; entry <= 4; ++entry) writeEntry(1, entry, {{Field::Title, "KEPT"}}, statuses[entry - 1]);
  runKornix("1New{F5}");
  EXPECT_EQ(readEntry(3).field(Field::Title), padded("KEPT"));
  EXPECT_EQ(readEntry(4).field(Field::Title), padded("New")) << "status 13 marks a free record";
}

class CopyPrompt : public NewEntries, public ::testing::WithParamInterface<int> {
 protected:
  // Ten entries, titled ENTRY 1 to ENTRY 10, at the level of the test.
  void SetUp() override {
    writeControl(GetParam(), 10);
    for (std::uint32_t entry = 1; entry <= 10; ++entry) {
      // Renamable2 belongs to page 2, so it shows whether a copy takes that page along at the
      // levels that have it.
      writeEntry(GetParam(), entry, {{Field::Title, "ENTRY " + std::to_string(entry)}, {Field::Renamable2, "CO"}});
    }
  }
  // The number stands right-aligned in nine columns: 10 gets seven blanks before it and 4 gets
  // eight. The whole text is 55 characters, so from column 10 it ends at column 64 and the answer
  // is typed from column 65.
  static std::string offer(int number) {
    std::string digits = std::to_string(number);
    return " ENTRY TO COPY: " + std::string(9 - digits.size(), ' ') + digits + "  TO CHANGE ENTER NEW NUMBER: ";
  }
};

TEST_P(CopyPrompt, OffersTheEntryBeforeTheNewOneThenTheLastCopied) {
  RunResult result = runKornix("1{F3}");
  EXPECT_EQ(result.waitingText(23, 10, 55), offer(10));
  EXPECT_EQ(result.waitingText(23, 1, 9), std::string(9, ' '));

  // Each run repeats the script from the menu, because the last copied number is followed within a
  // single run: entry 4 is copied first, then the second F3 offers 4 in place of 10.
  result = runKornix("1{F3}4{Enter}{F3}");
  EXPECT_EQ(result.waitingText(23, 10, 55), offer(4));
  result = runKornix("1{F3}4{Enter}{F3}10{Enter}");
  EXPECT_EQ(result.waitingText(4, 8, 40), padded("ENTRY 10"));
  EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY:         11") << "row 1 shows the new entry's number";
  EXPECT_EQ(result.waitingText(23, 1, 79), std::string(79, ' ')) << "the prompt is taken away";
  result = runKornix("1{F3}4{Enter}{F3}10{Enter}{F3}");
  EXPECT_EQ(result.waitingText(23, 10, 55), offer(10)) << "copying the entry before the new one offers it again";
}

TEST_P(CopyPrompt, TheNewEntrysOwnNumberIsRefusedAndNumbersOutsideCopyTheEntryBefore) {
  // The new entry is number 11. That number alone brings the message, while 12, 0, -3 and X are
  // all answered with a copy of entry 10.
  RunResult result = runKornix("1{F3}11{Enter}");
  EXPECT_EQ(result.waitingText(23, 10, 63), "THE NUMBER YOU ENTERED IS GREATER THAN THE TOTAL ENTRIES.      ");
  // Row 4 from column 8 is the TITLE field; the fill character in all 40 cells means that the form
  // is still empty.
  EXPECT_EQ(result.waitingText(4, 8, 40), std::string(40, '\xB1')) << "nothing is copied";

  for (const char* typed : {"12", "0", "-3", "X"}) {
    result = runKornix(std::string("1{F3}") + typed + "{Enter}");
    EXPECT_EQ(result.waitingText(4, 8, 40), padded("ENTRY 10")) << typed;
  }
}

TEST_P(CopyPrompt, AFractionIsRoundedToTheEntryNearestToIt) {
  RunResult result = runKornix("1{F3}3.5{Enter}");
  EXPECT_EQ(result.waitingText(4, 8, 40), padded("ENTRY 4"));
  result = runKornix("1{F3}3.5{Enter}{F3}");
  EXPECT_EQ(result.waitingText(23, 10, 55), offer(4)) << "the next copy offers the whole number";
  result = runKornix("1{F3}9.6{Enter}{F3}");
  EXPECT_EQ(result.waitingText(23, 10, 55), offer(10)) << "entry 10 is the one before the new entry";
  // Rounding comes before the check against the new entry's number: 10.5 becomes 11, which is
  // refused, while 9.6 above became 10 and was copied.
  result = runKornix("1{F3}10.5{Enter}");
  EXPECT_EQ(result.waitingText(23, 10, 63), "THE NUMBER YOU ENTERED IS GREATER THAN THE TOTAL ENTRIES.      ");
}

TEST_P(CopyPrompt, ACopySavedIsANewEntryOfItsOwn) {
  // After the copy the cursor is in TITLE, so {Down} leads to STAR(s) and COPY changes that field
  // only.
  runKornix("1{F3}4{Enter}{Down}COPY{F5}{Esc}");
  const catalog::CatalogRecord copy = readEntry(11);
  EXPECT_EQ(copy.field(Field::Title), padded("ENTRY 4"));
  EXPECT_EQ(copy.field(Field::Stars), padded("COPY"));
  EXPECT_EQ(copy.status(), catalog::entrystatus::InUse);
  if (GetParam() > 2) {
    EXPECT_EQ(copy.field(Field::Renamable2), padded("CO")) << "page 2 is copied and saved too";
    EXPECT_EQ(copy.da2Status(), catalog::entrystatus::InUse);
  }
  // SetUp gave no STAR(s) value, so the source still holds NUL bytes there; had the form saved
  // entry 4, they would be blanks.
  EXPECT_EQ(readEntry(4).field(Field::Stars), std::string(40, '\0')) << "the source is untouched";
  EXPECT_EQ(readControl().entryCount, 11) << "the number was raised once";
}

TEST_P(CopyPrompt, ALongAnswerStaysOnTheRowThatTheCopyClears) {
  // The answer starts at column 65, so 14 characters reach column 78. They are thirteen zeros and
  // the 4; the 12345 after them is dropped, which is why entry 4 is copied.
  const std::string typed = "0000000000000412345";  // 19 characters: only the first 14 fit before column 79
  RunResult result = runKornix("1{F3}" + typed);
  EXPECT_EQ(result.waitingText(23, 10, 69), offer(10) + typed.substr(0, 14));
  EXPECT_EQ(result.waitingText(23, 79, 2), "  ");
  EXPECT_EQ(result.waitingRow(24), std::string(80, ' '));
  EXPECT_EQ(result.waitingRow(25).substr(0, 22), " F3 - COPY LAST ENTRY ") << "the legend is not written over";

  result = runKornix("1{F3}" + typed + "{Enter}");
  EXPECT_EQ(result.waitingText(1, 18, 26), " INFORMATION ENTRY SCREEN ") << "the form has not scrolled";
  EXPECT_EQ(result.waitingText(4, 8, 40), padded("ENTRY 4")) << "the 14 characters kept read as 4";
  EXPECT_EQ(result.waitingText(23, 1, 80), std::string(80, ' '));
}

// Each CopyPrompt test runs three times, with GetParam() giving the level that SetUp writes to the
// control record.
INSTANTIATE_TEST_SUITE_P(Levels, CopyPrompt, ::testing::Values(1, 3, 5));

TEST_F(NewEntries, CopyingBeforeTheFirstEntryOffersNothingToCopy) {
  RunResult result = runKornix("1{F3}");
  EXPECT_EQ(result.waitingText(23, 10, 55), " ENTRY TO COPY:         0  TO CHANGE ENTER NEW NUMBER: ");
  // The new entry is number 1, so the entry before it is 0 and there is nothing to fall back on.
  // An empty answer, its own number and a number outside all end in the same message.
  for (const char* typed : {"", "1", "5"}) {
    result = runKornix(std::string("1{F3}") + typed + "{Enter}");
    EXPECT_EQ(result.waitingText(23, 10, 63), "THE NUMBER YOU ENTERED IS GREATER THAN THE TOTAL ENTRIES.      ")
        << typed;
  }
  // No key is needed to dismiss the message: every letter of First reaches the field.
  runKornix("1{F3}{Enter}First{F5}{Esc}");
  EXPECT_EQ(readEntry(1).field(Field::Title), padded("First")) << "the form goes on as before";
}

struct TypedText {
  // The keys are typed after the menu choice; saved is the TITLE expected from them, before
  // padding.
  const char* keys;
  const char* saved;
};

// The field is a row of cells, and saving joins the filled ones while leaving out cells never
// typed in. A cell blanked by Del still counts as filled. In the insert cases two {Left} put the
// cursor on the Q, X pushes in before it, and after Enter a Y overwrites the Q, giving PXYR.
TEST_F(NewEntries, WhatIsTypedIsSavedAsTheCellsHoldIt) {
  const TypedText cases[] = {
      {"P{Right}R", "PR"},                     // an empty cell between two letters adds nothing
      {"P{Right}R{Left}{Left}{Left}{Del}", " R"},  // Del on the P: a blank in the first cell, the R in the second
      {"PQR{Left}{Left}{Ins}X{Enter}", "PXQR"},  // Enter only ends insert mode
      {"PQR{Left}{Left}{Ins}X{Enter}Y", "PXYR"},
      {"PQ{BS}", "PQ"},                        // Backspace erases nothing
      {"ab{Tab}c", "abc"},
      {"{Del}{Ins}{Left}Z", "Z"},
  };
  for (const TypedText& c : cases) {
    forgetCatalogue();
    runKornix(std::string("1") + c.keys + "{F5}");
    EXPECT_EQ(readEntry(1).field(Field::Title), padded(c.saved)) << c.keys;
  }
}

TEST_F(NewEntries, InsertModeShowsItsMarkAndF5EndingItOnPageOneSaves) {
  RunResult result = runKornix("1PQR{Left}{Left}{Ins}");
  EXPECT_EQ(result.waitingText(1, 1, 6), " INS \xB2");
  EXPECT_EQ(result.waitingAttribute(1, 2), 0x70);
  result = runKornix("1PQR{Left}{Left}{Ins}X{Enter}");
  EXPECT_EQ(result.waitingText(1, 1, 6), std::string(6, '\xB2'));
  EXPECT_EQ(result.waitingText(4, 8, 5), "PXQR\xB1");
  // The field begins at column 8, so P is at 8, X at 9 and Q at 10.
  EXPECT_EQ(result.waiting.shownCursorColumn(), 10) << "the cursor stays on the Q";

  runKornix("1PQR{Ins}{F5}");
  EXPECT_EQ(readEntry(1).field(Field::Title), padded("PQR")) << "insert at the end does nothing; F5 then saves";
  forgetCatalogue();
  runKornix("1AB{Left}{Ins}X{F5}");
  EXPECT_EQ(readEntry(1).field(Field::Title), padded("AXB")) << "F5 ends insert mode and saves";
}

TEST_F(NewEntries, F1ToTheSearchWritesTheCountSoTheEntriesCanBeEdited) {
  RunResult result = runKornix("1One{F5}Two{F5}{F1}{Esc}2");
  EXPECT_EQ(readControl().entryCount, 2);
  result = runKornix("1One{F5}Two{F5}{F1}{Esc}22{Enter}");
  EXPECT_EQ(result.waitingText(4, 8, 40), padded("Two")) << "entry 2 is within the count in memory";

  forgetCatalogue();
  // The second 1 opens a new form for entry 2, and F5 saves it at once, so any trace of Typed
  // would show up in that record.
  runKornix("1One{F5}Typed{F1}{Esc}1{F5}");
  EXPECT_EQ(readEntry(2).field(Field::Title), padded("")) << "what was typed before F1 is not saved later";
}

TEST_F(NewEntries, LeavingFromPageTwoWritesTheCountAndLosesWhatWasTyped) {
  for (const char* leave : {"{Esc}", "{F10}"}) {
    forgetCatalogue();
    // Level 3 is needed for PgDn to reach a second page. It is written after the reset, so that it
    // is in place when the program starts.
    writeControl(3, 0);
    const RunResult result = runKornix(std::string("1Saved{F5}Lost{PgDn}Lost too") + leave);
    EXPECT_EQ(readControl().entryCount, 1) << leave;
    EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ") << leave << ": the Enter of F10 is dropped";
    // One record of 200 bytes: only Saved reached the file.
    EXPECT_EQ(directory.read("VIDEOS.DAT").size(), 200u) << leave;
  }
}

}  // namespace
}  // namespace kornix::testing
