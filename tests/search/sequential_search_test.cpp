/*
 * Runs searches that scan the catalogue entry by entry and checks which entries they show, how
 * they end and what can interrupt them. Most tests write a catalogue, type criteria, start with
 * F6, F7 or F8 and collect the entry numbers from the dumps. Later tests cover keys typed ahead
 * during the scan, printing from a search and its single-sheet prompt. The last fixture saves
 * changes on the result screen and compares the stored entry with the index files, which must
 * agree with it only under certain conditions.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "form/form_catalog.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;
using IndexEntries = std::vector<std::pair<std::string, std::int32_t>>;

// Keys that show `matches` results one after another and then the search's end.
std::string throughResults(int matches) {
  // Yields one dump more than there are matches: for 2 it is dump, F1, dump, F1, dump, where the
  // last dump shows the end of the search. Asking for the exact number of matches thus also proves
  // that no further one follows.
  std::string keys = "{dump}";
  for (int n = 0; n < matches; ++n) keys += "{F1}{dump}";
  return keys;
}

class SequentialSearch : public ::testing::Test {
 protected:
  WorkingDirectory directory;
  TestCatalog catalog{1};
};

TEST_F(SequentialSearch, TextCriteriaMatchAnywhereWithCaseAndTrailingBlanksAsTyped) {
  catalog.add({{Field::Title, "NIGHT TRAIN"}});
  catalog.add({{Field::Title, "THE LAST NIGHT"}});
  catalog.add({{Field::Title, "Night Shift"}});
  catalog.add({{Field::Title, "NIGHT"}});
  catalog.add({{Field::Title, "NIGHTFALL"}});
  catalog.write();
  RunResult result = runKornix("3NIGHT{F6}" + throughResults(4));
  // Entry 3, "Night Shift", is missing because case counts. The four results fill dumps 0 to 3,
  // and dump 4 is the end.
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(dumpRow(result.dumps.at(4), 18).substr(47, 22), "NO OTHER MATCHES FOUND");

  result = runKornix("3NIGHT {F6}" + throughResults(3));
  // The typed blank shuts out "NIGHTFALL", where a letter follows, while the bare title "NIGHT"
  // still matches through its padding.
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{1, 2, 4})) << "the stored fields are padded with blanks";

  // A criterion that begins with a blank is no criterion: the empty form finds nothing and the search screen
  // comes back.
  result = runKornix("3 NIGHT{F6}");
  EXPECT_EQ(result.waitingText(14, 48, 21), "ENTER THE INFORMATION");
  EXPECT_EQ(result.waitingText(4, 8, 6), std::string(6, '\xB1'));
}

TEST_F(SequentialSearch, ValueIsALowerBoundAndTheTotalSumsTheShownValues) {
  // 20 and 20.00 sit on the bound and count, 19.99 falls just below it, and the empty value does
  // not qualify.
  for (const char* value : {"20", "20.00", "35.50", "19.99", ""}) catalog.add({{Field::Value, value}});
  catalog.write();
  // Five Downs lead from the title past stars, director, catalogue number and note to VALUE.
  const RunResult result = runKornix("3{Down}{Down}{Down}{Down}{Down}20{F6}" + throughResults(3));
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{1, 2, 3}));
  // 20 + 20 + 35.50 = 75.50, the sum of the entries shown and not of the whole catalogue.
  EXPECT_EQ(dumpRow(result.dumps.at(3), 19).substr(47, 25), "TOTAL VALUE: $      75.50");
}

TEST_F(SequentialSearch, TwoCriteriaMustBothHold) {
  catalog.add({{Field::Title, "NIGHT TRAIN"}, {Field::Director, "CAROL REED"}});
  catalog.add({{Field::Title, "METROPOLIS"}, {Field::Director, "FRITZ LANG"}});
  catalog.add({{Field::Title, "NIGHT OF THE HUNTER"}, {Field::Director, "FRITZ LANG"}});
  catalog.write();
  // NIGHT alone would find entries 1 and 3, LANG alone 2 and 3; only entry 3 satisfies both.
  const RunResult result = runKornix("3NIGHT{Down}{Down}LANG{F6}" + throughResults(1));
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{3}));
}

TEST_F(SequentialSearch, CriteriaOnPagesTwoAndThreeStartTheSearchFromThere) {
  // Needs a level 5 catalogue for the further pages; the fixture's own catalogue is not written in
  // this test.
  TestCatalog professional(5);
  professional.add({{Field::Renamable6, "1998"}, {Field::Studio, "UFA"}});
  professional.add({{Field::Renamable6, "98"}});
  professional.add({{Field::Renamable6, "89"}, {Field::Studio, "UFA BERLIN"}});
  professional.write();
  RunResult result = runKornix("3{PgDn}{Down}{Down}{Down}{Down}98{F6}" + throughResults(2));
  // "98" is matched as text inside the field, so "1998" is found as well and "89" is not.
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{1, 2}));
  result = runKornix("3{PgDn}{PgDn}UFA{F6}" + throughResults(2));
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{1, 3}));
}

TEST_F(SequentialSearch, AnEmptyFormToThePrinterPrintsOnlyTheCriteriaHeader) {
  catalog.add({{Field::Title, "METROPOLIS"}});
  catalog.write();
  runKornix("3{F2}{F6}", withPrinterFile());
  // The 12 header lines are the whole output: no total and no form feed follow when there is
  // nothing to search for.
  EXPECT_EQ(fileText("PRN.TXT"),
            "LISTING OF VIDEOS THAT MATCH THE FOLLOWING:\r\n\r\n"
            "           TITLE: \r\n         STAR(s): \r\n        DIRECTOR: \r\n  CATALOG NUMBER: \r\n"
            "            NOTE: \r\n           VALUE: \r\n\r\n\r\n\r\n\r\n");
}

TEST_F(SequentialSearch, F7FindsOnlyEntriesMarkedDeletedWhateverTheForm) {
  catalog.add({{Field::Title, "IN USE"}});
  catalog.add({{Field::Title, "DELETED"}}, 9);
  catalog.add({{Field::Title, "EMPTY"}}, 0);
  catalog.add({{Field::Title, "ALSO DELETED"}}, 9);
  catalog.write();
  // "IN USE" would match entry 1, so its absence shows that F7 ignores the form. Entry 3 with
  // status 0 is not taken for a deleted one.
  const RunResult result = runKornix("3IN USE{F7}" + throughResults(2));
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{2, 4}));
  EXPECT_EQ(dumpRow(result.dumps.front(), 4).substr(59, 15), " ENTRY DELETED ");
}

TEST_F(SequentialSearch, F8TypedAheadPausesTheScanWhichGoesOnWithTheSameEntry) {
  catalog.add({{Field::Title, "NIGHT"}});
  catalog.write();
  // The x is used up by the start of the search, which leaves F8 as the first key the scan meets;
  // y then ends the pause.
  const RunResult result = runKornix("3NIGHT{F6}{ahead}x{ahead}{F8}{dump}y{dump}");
  const std::string& paused = result.dumps.at(0);
  EXPECT_EQ(dumpRow(paused, 25).substr(24, 16), "Push any key... ");
  EXPECT_EQ(dumpRow(paused, 1).substr(59, 18), " ENTRY:          1");
  EXPECT_EQ(dumpRow(paused, 4).substr(7, 5), "NIGHT") << "the criterion is still on the form";
  EXPECT_EQ(shownEntries({result.dumps.at(1)}), (std::vector<int>{1}));
  EXPECT_EQ(dumpRow(result.dumps.at(1), 25).substr(0, 19), " F1 - SEARCH AGAIN ");
}

TEST_F(SequentialSearch, F9TypedAheadStopsTheScanAndEscLeavesForTheMenu) {
  catalog.add({{Field::Title, "NIGHT"}});
  catalog.write();
  // The search's start throws away one key typed ahead (Esc there is back to the menu before any searching).
  RunResult result = runKornix("3NIGHT{F6}{ahead}x{ahead}{F9}");
  EXPECT_EQ(result.waitingText(14, 48, 21), "ENTER THE INFORMATION");
  // The first string leaves during the scan, the second already at its start, because there F10 is
  // itself the first key typed ahead.
  for (const char* keys : {"3NIGHT{F6}{ahead}x{ahead}{F10}", "3NIGHT{F6}{ahead}{F10}"}) {
    result = runKornix(keys);
    EXPECT_EQ(result.waitingText(9, 28, 30), " <3> Search / Printed Reports ") << keys;
    // Attribute 0x70 is reverse video, so the menu's bar is still on its item.
    EXPECT_EQ(result.waitingAttribute(5, 28), 0x70) << keys << ": the Enter of F10 runs nothing";
  }
}

TEST_F(SequentialSearch, AnEmptyCatalogueEndsAtOnceWithATotalOfNothing) {
  catalog.write();
  const RunResult result = runKornix("3NIGHT{F6}");
  EXPECT_EQ(result.waitingText(18, 48, 22), "NO OTHER MATCHES FOUND");
  EXPECT_EQ(result.waitingText(19, 48, 25), "TOTAL VALUE: $       0.00");
  // No key is sent after F6, so the closing lines must appear without a result screen in between.
  EXPECT_EQ(result.waitingText(20, 48, 16), "Push any key... ");
}

TEST_F(SequentialSearch, F9OnPageTwoOfAResultEndsTheListingAfterAKeyAndOnPageOneAtOnce) {
  // Level 3 has a second page to leave from, which the level 1 form of the fixture lacks.
  TestCatalog advanced(3);
  advanced.add({{Field::Title, "NIGHT"}});
  advanced.write();
  RunResult result = runKornix("3NIGHT{F6}{PgDn}{F9}");
  EXPECT_EQ(result.waitingText(16, 48, 14), "END OF LISTING");
  EXPECT_EQ(result.waitingText(17, 48, 28), "Push any key to continue... ");
  result = runKornix("3NIGHT{F6}{PgDn}{F9}x");
  EXPECT_EQ(result.waitingText(14, 48, 21), "ENTER THE INFORMATION");
  result = runKornix("3NIGHT{F6}{F9}");
  EXPECT_EQ(result.waitingText(14, 48, 21), "ENTER THE INFORMATION");
}

TEST_F(SequentialSearch, F3PrintsTheShownEntryInMonitorMode) {
  catalog.add({{Field::Title, "NIGHT TRAIN"}, {Field::Value, "12.50"}});
  catalog.write();
  const RunResult result = runKornix("3NIGHT{F6}{F3}", withPrinterFile());
  const std::vector<std::string> lines = crLfLines(fileText("PRN.TXT"));
  // Just the 6 lines of one entry: F3 on a result prints neither the criteria header nor a total.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], padded("NIGHT TRAIN", 38) + " - " + std::string(38, ' '));
  // On paper the label is "ENTRY #:", where a disk report writes "ENTRY NUMBER:".
  EXPECT_EQ(lines[4], "  CATALOG #: " + std::string(14, ' ') + "  ENTRY #:  1           VALUE: $12.50   ");
  EXPECT_EQ(result.waitingText(22, 5, 15), std::string(15, ' ')) << "PRINTING... is taken away";
}

TEST_F(SequentialSearch, TheSingleSheetPromptComesInTheMiddleOfASearch) {
  for (int n = 1; n <= 8; ++n) catalog.add({{Field::Title, "NIGHT " + std::to_string(n)}});
  catalog.write();
  // 12 header lines and 7 entries of 6 lines fill the first sheet (54).
  const RunResult result = runKornix("3NIGHT{F2}{F2}{F6}{dump}x{dump}y", withPrinterFile());
  EXPECT_EQ(dumpRow(result.dumps.at(0), 21).substr(0, 39), "Put a new sheet of page in the printer.");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 4).substr(7, 7), "NIGHT 7") << "the entry that filled the sheet";
  EXPECT_EQ(dumpRow(result.dumps.at(0), 22).substr(0, 28), "Push any key to continue... ");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 18).substr(47, 22), "NO OTHER MATCHES FOUND");
  const std::vector<std::string> printed = sheets(fileText("PRN.TXT"));
  // Two form feeds make three parts: one feed after the full sheet, one after the total, with
  // nothing behind it.
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(crLfLines(printed[0]).size(), 54u);
  EXPECT_EQ(crLfLines(printed[1]), (std::vector<std::string>{padded("NIGHT 8", 38) + " - " + std::string(38, ' '), "",
                                                            "   DIRECTOR: " + std::string(40, ' '),
                                                            "       NOTE: " + std::string(25, ' '),
                                                            "  CATALOG #: " + std::string(14, ' ') + "  ENTRY #:  8 ",
                                                            std::string(79, '-'), "",
                                                            "TOTAL VALUE: $       0.00"}));
  EXPECT_EQ(printed[2], "");
}

class SaveOnTheResultScreen : public ::testing::Test {
 protected:
  WorkingDirectory directory;
  TestCatalog catalog{1, 1};
};

TEST_F(SaveOnTheResultScreen, StoresTheChangeBringsTheIndexesInStepAndShowsTheEntryAgain) {
  catalog.add({{Field::Title, "METROPOLIS"}, {Field::Stars, "BRIGITTE HELM"}, {Field::Director, "FRITZ LANG"}});
  catalog.add({{Field::Title, "M"}, {Field::Stars, "PETER LORRE"}, {Field::Director, "FRITZ LANG"}, {Field::Value, "10"}});
  catalog.write(true);
  // F8 searches without the indexes; the save still keeps them in step.
  const RunResult result = runKornix("3{Down}{Down}LANG{F8}{F1}{Down}HANS ALBERS{F5}{dump}{F1}{dump}");
  EXPECT_EQ(readEntry(2).field(Field::Stars), padded("HANS ALBERS"));
  EXPECT_EQ(readEntry(2).status(), 2);
  // The old key "PETER LORRE" must be gone, not merely joined by the new one; entry 1 keeps its
  // key.
  EXPECT_EQ(indexEntries(2), (std::vector<std::pair<std::string, std::int32_t>>{
                                 {padded("BRIGITTE HELM"), 1}, {padded("HANS ALBERS"), 2}}));
  EXPECT_EQ(indexEntries(1).size(), 2u);
  EXPECT_EQ(dumpRow(result.dumps.at(0), 1).substr(59, 18), " ENTRY:          2") << "the saved entry again";
  EXPECT_EQ(dumpRow(result.dumps.at(0), 6).substr(9, 11), "HANS ALBERS");
  // Entry 1 has no value, so the 20.00 is the 10 of entry 2 counted twice.
  EXPECT_EQ(dumpRow(result.dumps.at(1), 19).substr(47, 25), "TOTAL VALUE: $      20.00")
      << "its VALUE counts again when it is shown again";
}

TEST_F(SaveOnTheResultScreen, AfterF7TheIndexesAreKeptInStepButNotWhileOneOfThemIsMissing) {
  catalog.add({{Field::Title, "METROPOLIS"}, {Field::Director, "FRITZ LANG"}});
  catalog.add({{Field::Title, "NOSFERATU"}, {Field::Director, "F. W. MURNAU"}}, 9);
  catalog.write(true);
  // F7 shows the deleted entry 2; its title becomes XOSFERATU.
  runKornix("3{F7}X{F5}{F9}");
  // Saving turns the status from 9 to 2, so the entry is in use again, and its title now has a key
  // in the index.
  EXPECT_EQ(readEntry(2).status(), 2);
  EXPECT_EQ(indexEntries(1), (IndexEntries{{padded("METROPOLIS"), 1}, {padded("XOSFERATU"), 2}}));

  // Without the star index the settings still have the indexes on, but a save of a search that ran without
  // them does not touch them: the title index keeps the old key, and no index message interrupts the save.
  std::filesystem::remove("VIDEOS02.NDX");
  // The Y replaces the M of "METROPOLIS". The stored entry changes while the title index still
  // says "METROPOLIS", which shows that a missing index file holds back the update of the others
  // too.
  const RunResult result = runKornix("3{Down}{Down}LANG{F8}Y{F5}{dump}");
  EXPECT_EQ(readEntry(1).field(Field::Title), padded("YETROPOLIS"));
  EXPECT_EQ(indexEntries(1), (IndexEntries{{padded("METROPOLIS"), 1}, {padded("XOSFERATU"), 2}}));
  EXPECT_EQ(dumpRow(result.dumps.at(0), 1).substr(59, 18), " ENTRY:          1") << "the saved entry again";
  EXPECT_EQ(dumpRow(result.dumps.at(0), 4).substr(7, 10), "YETROPOLIS");
}

}  // namespace
}  // namespace kornix::testing
