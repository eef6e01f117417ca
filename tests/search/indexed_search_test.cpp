/*
 * Runs the program on scripted keys over a small catalogue written with its indexes, and checks
 * the indexed search from the outside. Each test starts the program with one key script, then
 * reads the screens dumped on the way by row and column, and where needed the final screen or the
 * files left on disk. The scripts lead from the search form through the index look-up to the
 * result screens, and on to the offer made when the index has no further match. The catalogue has
 * to be written before the program starts, as the run works on those files.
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

// Entries get the numbers 1 to 5 in the order they are added, while the title index orders them 2,
// 3, 1, 4, 5. The numbers a test expects therefore show whether the search followed the index or
// the entry numbers.
class IndexedSearch : public ::testing::Test {
 protected:
  IndexedSearch() {
    catalog.add({{Field::Title, "STARDUST"}, {Field::Stars, "ROBERT DE NIRO"}, {Field::Director, "MATTHEW VAUGHN"}});
    catalog.add({{Field::Title, "A STAR IS BORN"}, {Field::Stars, "JUDY GARLAND"}, {Field::Director, "GEORGE CUKOR"}});
    catalog.add({{Field::Title, "STAR WARS"}, {Field::Stars, "MARK HAMILL"}, {Field::Director, "GEORGE LUCAS"},
                 {Field::Value, "10"}});
    catalog.add({{Field::Title, "STARGATE"}, {Field::Stars, "KURT RUSSELL"}, {Field::Director, "ROLAND EMMERICH"},
                 {Field::Value, "5"}});
    catalog.add({{Field::Title, "ZULU"}, {Field::Stars, "MICHAEL CAINE"}, {Field::Director, "CY ENDFIELD"}});
    catalog.write(true);
  }

  // Declared ahead of the catalogue, so it is constructed first and destroyed last.
  WorkingDirectory directory;
  TestCatalog catalog{1, 1};
};

TEST_F(IndexedSearch, GoesThroughTheTitleIndexWhileTheTitlesHoldTheText) {
  // In key order: A STAR IS BORN, STAR WARS, STARDUST, STARGATE, ZULU. The look-up stands on STAR WARS.
  const RunResult result = runKornix("3STAR{F6}{dump}{F1}{dump}{F1}{dump}{F1}{dump}{Esc}{dump}x");
  // Entry 2 holds STAR as well, but its key lies before the place where the look-up stands and F1
  // only moves forward. The dumps of the offer and of the end add no number to the list.
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{3, 1, 4}));
  const std::string& offer = result.dumps.at(3);
  EXPECT_EQ(dumpRow(offer, 20).substr(47, 26), "NO OTHER MATCHES IN INDEX.");
  EXPECT_EQ(dumpRow(offer, 21).substr(47, 26), "Push ESC, F1, or any other");
  EXPECT_EQ(dumpRow(offer, 22).substr(47, 29), "key for non-indexed search...");
  EXPECT_EQ(dumpRow(result.dumps.at(4), 18).substr(47, 22), "NO OTHER MATCHES FOUND");
  // STAR WARS brings 10 and STARGATE 5; STARDUST has no value.
  EXPECT_EQ(dumpRow(result.dumps.at(4), 19).substr(47, 25), "TOTAL VALUE: $      15.00");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 3).substr(62, 17), std::string(17, ' ')) << "no sequential heading";
}

TEST_F(IndexedSearch, F2GoesBackThroughTheIndexAndPastTheFirstEntryComesTheOffer) {
  const RunResult result = runKornix("3STAR{F6}{F1}{F1}{dump}{F2}{dump}{F2}{dump}{F2}{dump}{F2}{dump}");
  // From STARGATE back: STARDUST, STAR WARS, A STAR IS BORN, then nothing before it.
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{4, 1, 3, 2}));
  EXPECT_EQ(dumpRow(result.dumps.at(4), 20).substr(47, 26), "NO OTHER MATCHES IN INDEX.");
}

// In the star index the key after entry 3 belongs to ZULU, which does not hold MARK, so a single
// F1 already leads to the offer.
TEST_F(IndexedSearch, AStarsCriterionChoosesTheStarIndexAndTheTitleIsTestedOnItsOwn) {
  const RunResult result = runKornix("3STAR{Down}MARK{F6}{dump}{F1}{dump}{Esc}x");
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{3}));
  EXPECT_EQ(dumpRow(result.dumps.at(1), 20).substr(47, 26), "NO OTHER MATCHES IN INDEX.");
}

// The cuts leave A VERY LONG TITLE OF THIR, ROBERT DE NIRO with its following blank, and MATTHEW
// with its following blank. Each criterion agrees with the entry up to the cut and differs only
// behind it.
TEST_F(IndexedSearch, CriteriaAreLookedUpCutTo25And15And8Characters) {
  forgetCatalogue();
  TestCatalog longer(1, 1);
  longer.add({{Field::Title, "A VERY LONG TITLE OF THIRTY-ONE"}, {Field::Stars, "ROBERT DE NIRO JUNIOR"},
              {Field::Director, "MATTHEW VAUGHN"}});
  longer.write(true);
  // Criteria that no entry holds but whose cut text begins a key: the look-up finds that key, the tests then
  // refuse the entry, so the index has "no other" match rather than none at all.
  for (const char* keys : {"3A VERY LONG TITLE OF THIRTY-TWO{F6}{dump}{Esc}x",  // the first 25 of TITLE
                           "3{Down}ROBERT DE NIRO SENIOR{F6}{dump}{Esc}x",       // 15 of STAR(s)
                           "3{Down}{Down}MATTHEW VX{F6}{dump}{Esc}x"}) {         // 8 of DIRECTOR
    const RunResult result = runKornix(keys);
    EXPECT_EQ(dumpRow(result.dumps.at(0), 20).substr(47, 26), "NO OTHER MATCHES IN INDEX.") << keys;
  }
  // MATTHEX is shorter than the cut and departs from the key at its seventh character, so no key
  // begins with it and the other message appears.
  const RunResult none = runKornix("3{Down}{Down}MATTHEX{F6}{dump}{Esc}x");
  EXPECT_EQ(dumpRow(none.dumps.at(0), 20).substr(47, 22), "CAN'T FIND IN INDEX   ");
}

TEST_F(IndexedSearch, AnyOtherKeyAtTheOfferSearchesEveryEntryWithTheIndexOff) {
  // No title begins with DUST, but STARDUST holds it.
  const RunResult result = runKornix("3DUST{F6}{dump}x{dump}{F1}{dump}{F9}");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 20).substr(47, 22), "CAN'T FIND IN INDEX   ");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 3).substr(62, 17), "SEQUENTIAL SEARCH");
  EXPECT_EQ(dumpRow(result.dumps.at(1), 1).substr(59, 18), " ENTRY:          1");
  EXPECT_EQ(dumpRow(result.dumps.at(2), 18).substr(47, 22), "NO OTHER MATCHES FOUND");
  EXPECT_EQ(result.waitingText(22, 1, 12), "[ INDEX ON ]") << "off for that search only";
}

TEST_F(IndexedSearch, F1AtTheOfferStartsANewEntryWithTheCriteriaOnTheForm) {
  const RunResult result = runKornix("3THE THIRD MAN{F6}{F1}{dump}{F5}{Esc}");
  const std::string& form = result.dumps.at(0);
  EXPECT_EQ(dumpRow(form, 1).substr(17, 26), " INFORMATION ENTRY SCREEN ");
  EXPECT_EQ(dumpRow(form, 1).substr(59, 18), " ENTRY:          6");
  EXPECT_EQ(dumpRow(form, 4).substr(7, 13), "THE THIRD MAN");
  EXPECT_EQ(dumpRow(form, 25).substr(0, 22), " F3 - COPY LAST ENTRY ");
  EXPECT_EQ(readEntry(6).field(Field::Title), padded("THE THIRD MAN"));
  // The new key sorts between STARGATE and ZULU, which is position 4 counted from 0.
  EXPECT_EQ(indexEntries(1).at(4), (std::pair<std::string, std::int32_t>{padded("THE THIRD MAN"), 6}));
  EXPECT_EQ(indexEntries(1).size(), 6u);
}

TEST_F(IndexedSearch, F1AtTheOfferDrawsTheLaterPagesOfTheNewEntryAfreshWithTheCriteriaTypedThere) {
  forgetCatalogue();
  TestCatalog advanced(3, 1);
  advanced.add({{Field::Title, "ZULU"}});
  advanced.write(true);
  const RunResult result = runKornix("3{PgDn}HANS ALBERS{PgUp}THE THIRD MAN{F6}{F1}{PgDn}");
  EXPECT_EQ(result.waitingText(1, 18, 26), " INFORMATION ENTRY SCREEN ") << "not the search screen's page 2";
  // The replacement catalogue holds one entry, so the new one is number 2.
  EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY:          2");
  EXPECT_EQ(result.waitingText(8, 13, 11), "HANS ALBERS");
}

TEST_F(IndexedSearch, AnIndexLeftClosedAtStartUpIsReportedAndTheSearchGoesOnWithoutIt) {
  std::filesystem::remove("VIDEOS01.NDX");
  const RunResult result = runKornix("3STAR{F6}{dump}x{dump}");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 20).substr(0, 54), "7660 - ERROR DETECTED IN SEARCHING INDEX - CODE:  104 ");
  EXPECT_EQ(dumpRow(result.dumps.at(0), 22).substr(0, 39), "Push any key for non-indexed search... ");
  // The scan goes by entry number, so STARDUST comes first here, not STAR WARS as through the
  // index.
  EXPECT_EQ(shownEntries({result.dumps.at(1)}), (std::vector<int>{1}));
}

// Eight steps to the right put the cursor just behind the eight letters of STARDUST, so the typed
// text is appended.
TEST_F(IndexedSearch, ASaveOnTheResultScreenChangesTheKeysAndPlacesTheIndexAgain) {
  // On STARDUST (the second match) the title becomes STARDUST II; the search then goes on from the first
  // title that begins with STAR, as the save places the index.
  const RunResult result = runKornix("3STAR{F6}{F1}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right} II{F5}"
                                     "{dump}{F1}{dump}{F1}{dump}");
  EXPECT_EQ(readEntry(1).field(Field::Title), padded("STARDUST II"));
  EXPECT_EQ(indexEntries(1), (IndexEntries{{padded("A STAR IS BORN"), 2},
                                           {padded("STAR WARS"), 3},
                                           {padded("STARDUST II"), 1},
                                           {padded("STARGATE"), 4},
                                           {padded("ZULU"), 5}}));
  EXPECT_EQ(shownEntries(result.dumps), (std::vector<int>{1, 3, 1}));
}

}  // namespace
}  // namespace kornix::testing
