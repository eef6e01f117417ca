#include "search/job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <fstream>
#include <memory>

#include "catalog/catalog_names.h"
#include "ndx/index_engine.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/scenario.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"

namespace kornix::search {
namespace {

using catalog::Field;
using state::Continuation;
using testing::TestCatalog;

using testing::dumpRow;

// Records what a job presents and answers from a list (then "next").
class RecordingPresenter final : public Presenter {
 public:
  Answer present(std::uint32_t entry, const catalog::CatalogRecord& record) override {
    presented.push_back(entry);
    titles.push_back(record.field(Field::Title));
    records.push_back(record);
    if (onPresent) onPresent(entry);
    if (answers.empty()) return Answer::next();
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<Continuation> save(form::IndexUpkeep upkeep) override {
    ++saves;
    upkeeps.push_back(upkeep);
    if (onSave) onSave();
    return std::nullopt;
  }

  std::vector<std::uint32_t> presented;
  std::vector<std::string> titles;  // of the records presented
  std::vector<catalog::CatalogRecord> records;
  std::deque<Answer> answers;
  int saves = 0;
  std::vector<form::IndexUpkeep> upkeeps;  // of the saves
  std::function<void()> onSave;
  std::function<void(std::uint32_t)> onPresent;
  bool waitsForTheUser() const override { return waits; }
  bool waits = true;  // as on the screen; a listing to a file or the printer goes on by itself
};

// The program state on a catalogue written by the test, with keys for the job.
class JobTest : public ::testing::Test {
 protected:
  void start(std::string_view keys, int level = 1) {
    terminal = std::make_unique<terminal::ScriptedTerminal>(terminal::parseKeyScript(keys));
    startOn(*terminal, level);
  }
  void startOn(terminal::Terminal& keys, int level = 1) {
    console = std::make_unique<terminal::Console>(keys);
    console->setFunctionKeyCodes(true);
    state = std::make_unique<state::ProgramState>(*console, state::Platform{});
    state->catalog.level = level;
    state->catalog.names = catalog::deriveCatalogNames("VIDEOS.DAT");
    state->catalog.dataFiles.open(state->catalog.names, level, state->platform.drives);
    state->catalog.entryCount = catalog.count();
    state->settings.indexSwitch = 1;
    state->indexes.reopen("VIDEOS.DAT", 1);
  }

  // The job is a fixture member, so its test and its usesIndexes flag stay as the caller set them
  // before the call; only kind, source and presenter are replaced here.
  Continuation run(JobKind kind, std::unique_ptr<CandidateSource> source) {
    job.kind = kind;
    job.source = std::move(source);
    job.presenter = &presenter;
    return runJob(*state, job);
  }
  Continuation search(std::initializer_list<std::pair<Field, std::string>> criteria) {
    // A criterion whose text begins with a blank is entered as inactive. The text must not be
    // empty, since its first character is read.
    for (const auto& [field, text] : criteria) state->search.criteria[field] = {text, text.front() != ' '};
    // Built after the criteria are in place, and it replaces the test left by an earlier search in
    // the same fixture.
    job.test.emplace(state->search.criteria, state->catalog.level);
    return run(JobKind::Search, startSequentialScan(*state));
  }
  std::string row(int number) const { return state->screen().shownRow(number); }

  testing::WorkingDirectory directory;
  TestCatalog catalog;
  std::unique_ptr<terminal::ScriptedTerminal> terminal;
  std::unique_ptr<terminal::Console> console;
  std::unique_ptr<state::ProgramState> state;
  RecordingPresenter presenter;
  Job job;
};

// Of the five entries, 2 does not hold NIGHT, 3 holds it but carries the deleted mark 9, and 4 was
// not written, which leaves 1 and 5.
TEST_F(JobTest, ASearchPresentsTheMatchingEntriesInUseAndEndsWithTheTotal) {
  catalog.add({{Field::Title, "NIGHT TRAIN"}, {Field::Value, "12.50"}});
  catalog.add({{Field::Title, "METROPOLIS"}});
  catalog.add({{Field::Title, "THE LAST NIGHT"}}, 9);
  catalog.addNeverWritten();
  catalog.add({{Field::Title, "NIGHT SHIFT"}});
  catalog.write();
  start("x");
  EXPECT_EQ(search({{Field::Title, "NIGHT"}}), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{1, 5}));
  // Titles come with their field padding: 11 letters and 29 blanks make the full width of 40.
  EXPECT_EQ(presenter.titles, (std::vector<std::string>{"NIGHT TRAIN" + std::string(29, ' '), "NIGHT SHIFT" + std::string(29, ' ')}));
  EXPECT_EQ(row(18).substr(47, 22), "NO OTHER MATCHES FOUND");
  EXPECT_EQ(row(19).substr(47, 25), "TOTAL VALUE: $      12.50");
  EXPECT_EQ(row(3).substr(62, 17), "SEQUENTIAL SEARCH");
  // The total is cleared once it has been shown, so the next search starts from zero.
  EXPECT_EQ(state->search.totalValue, 0);
  EXPECT_EQ(terminal->keysLeft(), 0u) << "the end waits for a key";
}

// A control file that counts far more entries than the data file holds (copied from elsewhere, damaged): the
// records past the file's end are empty, which no search finds, so the scan ends with the file instead of
// reading nothing for as long as the count says (a count of billions would hold the program for hours).
TEST_F(JobTest, TheScanEndsAtTheDataFilesLastRecordWhateverTheCountSays) {
  catalog.add({{Field::Title, "NIGHT"}});
  catalog.add({{Field::Title, "DAY"}}, 9);
  catalog.add({{Field::Title, "NIGHTFALL"}});
  catalog.write();
  start("x");
  state->catalog.entryCount = 4.0e9f;
  const std::unique_ptr<CandidateSource> scan = startSequentialScan(*state);
  std::vector<std::uint32_t> read;
  // The limit of ten makes a scan that runs past the file fail with a wrong list instead of going
  // on for billions of entries.
  for (Candidate next = scan->next(Direction::Next); next.kind == Candidate::Kind::Entry && read.size() < 10;
       next = scan->next(Direction::Next)) {
    read.push_back(next.entry);
  }
  // The deleted entry 2 is among them: the source hands out records whatever their mark, and
  // leaving some out is up to the job.
  EXPECT_EQ(read, (std::vector<std::uint32_t>{1, 2, 3}));
}

// Entry 1 has the mark 0 and is passed over; entry 2 is in use and ends the search without being
// presented. The key script is empty, so this end must not wait for a key.
TEST_F(JobTest, ASearchWithoutCriteriaEndsAtTheFirstEntryInUse) {
  catalog.add({{Field::Title, "GONE"}}, 0);
  catalog.add({{Field::Title, "METROPOLIS"}});
  catalog.write();
  start("");
  job.test.emplace(state->search.criteria, 1);
  EXPECT_EQ(run(JobKind::Search, startSequentialScan(*state)), Continuation::SearchScreen);
  EXPECT_TRUE(presenter.presented.empty());
  EXPECT_EQ(state->catalog.entryNumber, 2);
}

// An ordinary key is taken and the scan goes on, so entry 1 is presented; the job then looks again
// before entry 2, where F9 stops it. After a pause the job also looks again before it presents the
// entry, which is why a second F8 can hold it at the same place and a following F9 leaves with
// nothing presented.
TEST_F(JobTest, KeysTypedAheadStopPauseOrLeaveTheScan) {
  for (int n = 0; n < 3; ++n) catalog.add({{Field::Title, "NIGHT"}});
  catalog.write();
  struct KeyCase {
    const char* keys;
    Continuation then;
    std::vector<std::uint32_t> presented;
  };
  for (const KeyCase& c : {KeyCase{"{ahead}{F9}", Continuation::SearchScreen, {}},
                           KeyCase{"{ahead}{F10}", Continuation::StartOver, {}},
                           KeyCase{"{ahead}x{ahead}{F9}", Continuation::SearchScreen, {1}},
                           KeyCase{"{ahead}{F8}{dump}y{ahead}{F8}z{ahead}{F9}", Continuation::SearchScreen, {}},
                           KeyCase{"{ahead}{F8}{dump}y{ahead}x{ahead}{F9}", Continuation::SearchScreen, {1}}}) {
    start(c.keys);
    // The presenter outlives the restart, so the entries of the previous case would otherwise be
    // counted again.
    presenter.presented.clear();
    EXPECT_EQ(search({{Field::Title, "NIGHT"}}), c.then) << c.keys;
    EXPECT_EQ(presenter.presented, c.presented) << c.keys;
  }
  // The terminal is the one of the last case, whose script takes a dump during the pause.
  const std::string paused = terminal->dumps().front();
  EXPECT_EQ(dumpRow(paused, 25).substr(24, 16), "Push any key... ");
  EXPECT_EQ(row(25).substr(24, 16), std::string(16, ' ')) << "the prompt goes after the key";
}

// A terminal at which F9 is typed while the program is busy, found by its look for keys number `typedAtLook`
// (never for 0); every key waited for is an x.
class F9TypedLate final : public terminal::Terminal {
 public:
  explicit F9TypedLate(int typedAtLook) : typedAtLook_(typedAtLook) {}
  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen&) override {
    if (++looks != typedAtLook_) return std::nullopt;
    return terminal::KeyStroke::extended(terminal::scan::functionKey(9));
  }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen& screen) override { return pollBusy(screen); }
  terminal::KeyStroke waitKey(const terminal::Screen&) override { return terminal::KeyStroke::character('x'); }
  void finish(const terminal::Screen&) override {}

  int looks = 0;

 private:
  int typedAtLook_;
};

// With 600 entries the looks fall on 1 and 1 + 512 = 513; the next would be 1025, beyond the
// catalogue. No title holds NIGHT, so no presentation interrupts the count.
TEST_F(JobTest, AScanLooksForKeysTypedAheadAtItsFirstEntryAndThenAtEvery512th) {
  for (int n = 0; n < 600; ++n) catalog.add({{Field::Title, "METROPOLIS"}});
  catalog.write();
  F9TypedLate untouched(0);
  startOn(untouched);
  EXPECT_EQ(search({{Field::Title, "NIGHT"}}), Continuation::SearchScreen);
  EXPECT_EQ(untouched.looks, 3) << "at entries 1 and 513, and for the key the search's end throws away";

  // Look number 2 is the one at entry 513, so F9 takes effect there and the end message must be
  // missing.
  F9TypedLate typedLate(2);
  startOn(typedLate);
  EXPECT_EQ(search({{Field::Title, "NIGHT"}}), Continuation::SearchScreen);
  EXPECT_EQ(state->catalog.entryNumber, 513) << "stopped where it looked again";
  EXPECT_EQ(row(1).substr(67, 10), "       513") << "the entry examined, shown when it looked";
  EXPECT_EQ(row(18).substr(47, 22), std::string(22, ' ')) << "stopped, not ended";
}

TEST_F(JobTest, APausedScanGoesOnWithTheSameEntry) {
  catalog.add({{Field::Title, "NIGHT"}});
  catalog.add({{Field::Title, "DAY"}});
  catalog.add({{Field::Title, "NIGHT"}});
  catalog.write();
  // F8 is found at the look on entry 1, y ends the pause and x answers the wait at the end. Entry
  // 1 must still be presented, as it had not been tested when the pause began.
  start("{ahead}{F8}{dump}yx");
  EXPECT_EQ(search({{Field::Title, "NIGHT"}}), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(dumpRow(terminal->dumps().front(), 1).substr(67, 10), "         1");
}

// Mark 9 means deleted and 0 no longer in use; only the two entries with 9 qualify. This kind of
// job runs without a criteria test, so none is set.
TEST_F(JobTest, TheSearchForDeletedEntriesTakesOnlyThoseMarkedDeleted) {
  catalog.add({{Field::Title, "A"}});
  catalog.add({{Field::Title, "B"}}, 9);
  catalog.add({{Field::Title, "C"}}, 0);
  catalog.add({{Field::Title, "D"}}, 9);
  catalog.write();
  start("x");
  EXPECT_EQ(run(JobKind::DeletedSearch, startSequentialScan(*state)), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{2, 4}));
}

TEST_F(JobTest, ARangeListingTakesEveryRecordAndEndsWithEndOfListing) {
  catalog.add({{Field::Title, "A"}});
  catalog.add({{Field::Title, "B"}}, 9);
  catalog.add({{Field::Title, "C"}}, 0);
  catalog.add({{Field::Title, "D"}});
  catalog.write();
  start("x");
  // A total left from before makes the clearing at the end visible; with 0 here the last check
  // would prove nothing.
  state->search.totalValue = 30;
  // Both limits belong to the range, and marks do not count: 3, which is no longer in use, is
  // listed like the others.
  EXPECT_EQ(run(JobKind::RangeListing, std::make_unique<EntryNumbers>(state->catalog.dataFiles, 2, 4)),
            Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{2, 3, 4}));
  EXPECT_EQ(row(16).substr(47, 14), "END OF LISTING");
  EXPECT_EQ(state->search.totalValue, 0);
}

// Unlike in a search, F9 does not leave a range listing. The dump and the x are consumed while it
// is held, then entry 2 is presented and the typed-ahead Esc ends the run before entry 3.
TEST_F(JobTest, EscStopsARangeListingAndF9HoldsItUntilAKey) {
  for (int n = 0; n < 3; ++n) catalog.add({{Field::Title, "A"}});
  catalog.write();
  start("{ahead}{F9}{dump}x{ahead}{Esc}");
  EXPECT_EQ(run(JobKind::RangeListing, std::make_unique<EntryNumbers>(state->catalog.dataFiles, 1, 3)),
            Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{1, 2})) << "held after entry 1, stopped after 2";
  EXPECT_EQ(terminal->dumps().size(), 1u);
}


// An indexed search on the TITLE criterion "STAR" over titles in key order.
class IndexedJobTest : public JobTest {
 protected:
  // Numbers and key order differ on purpose of the checks: the titles sort as 2, 3, 1, 5, 4, 6 and
  // the stars as 5, 6, 1, 2, 3, 4.
  void SetUp() override {
    catalog.add({{Field::Title, "STARDUST"}, {Field::Stars, "DE NIRO"}});       // 1
    catalog.add({{Field::Title, "A STAR IS BORN"}, {Field::Stars, "GARLAND"}});  // 2
    catalog.add({{Field::Title, "STAR WARS"}, {Field::Stars, "HAMILL"}});        // 3
    catalog.add({{Field::Title, "STARMAN"}, {Field::Stars, "BRIDGES"}}, 0);      // 4: no longer in use
    catalog.add({{Field::Title, "STARGATE"}, {Field::Stars, "RUSSELL"}});        // 5
    catalog.add({{Field::Title, "ZULU"}, {Field::Stars, "CAINE"}});              // 6
  }
  // Writes the catalogue with its indexes before starting, because the start opens them. The field
  // must be TITLE or STAR(s): only these two are passed to the choice of the index, and with
  // neither active there would be no look-up to dereference.
  Continuation indexedSearch(std::string_view keys, Field field, const std::string& text) {
    catalog.write(true);
    start(keys);
    state->search.criteria[field] = {text, true};
    job.test.emplace(state->search.criteria, 1);
    // Set before the run; the job itself turns it off when the user goes on without the index.
    job.usesIndexes = true;
    const auto lookup = index::chooseIndexedLookup({index::KeyCriterion{state->search.criteria[Field::Title].text,
                                                                        state->search.criteria[Field::Title].active},
                                                    index::KeyCriterion{state->search.criteria[Field::Stars].text,
                                                                        state->search.criteria[Field::Stars].active},
                                                    index::KeyCriterion{}});
    return run(JobKind::Search, std::make_unique<IndexedCandidates>(state->catalog.dataFiles, state->indexes,
                                                                     state->search, *lookup));
  }
};

TEST_F(IndexedJobTest, FollowsTheIndexWhileTheTitlesHoldTheTextThenOffersTheNonIndexedSearch) {
  // Titles in key order: A STAR IS BORN, STAR WARS, STARDUST, STARGATE, STARMAN, ZULU. The find stands on STAR
  // WARS; STARMAN is not in use; ZULU does not hold STAR, so the index has no further match: Esc ends the search.
  EXPECT_EQ(indexedSearch("{dump}{Esc}x", Field::Title, "STAR"), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{3, 1, 5}));
  EXPECT_EQ(dumpRow(terminal->dumps().front(), 20).substr(47, 26), "NO OTHER MATCHES IN INDEX.");
  EXPECT_EQ(row(18).substr(47, 22), "NO OTHER MATCHES FOUND");
  EXPECT_EQ(state->search.lastSearchIndex, 1);
  EXPECT_EQ(state->search.searchKey, "STAR");
}

TEST_F(IndexedJobTest, AnyOtherKeyAtTheOfferSearchesEveryEntryWithoutTheIndex) {
  // The first answer leads from entry 3 back to 2, the second past the beginning of the index to
  // the offer. After that the list is empty and the scan just goes on; y accepts the offer and x
  // answers the end.
  presenter.answers = {Answer{Answer::Kind::Previous}, Answer{Answer::Kind::Previous}};
  EXPECT_EQ(indexedSearch("yx", Field::Title, "STAR"), Continuation::SearchScreen);
  // Backwards from STAR WARS: A STAR IS BORN holds the text; before it there is nothing, so the offer comes, and
  // the sequential scan finds all of them by number.
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{3, 2, 1, 2, 3, 5}));
  EXPECT_FALSE(job.usesIndexes);
  EXPECT_EQ(state->settings.indexSwitch, 1) << "the settings' switch is not the search's to change";
  EXPECT_EQ(row(3).substr(62, 17), "SEQUENTIAL SEARCH");
}

TEST_F(IndexedJobTest, StarsAreLookedUpThroughTheirIndexCutToFifteenCharacters) {
  // The title criterion is active too, but the star criterion wins. GARLAND AND SOM is exactly 15
  // characters, so the cut falls inside SOME.
  EXPECT_EQ(index::chooseIndexedLookup({index::KeyCriterion{"STAR", true},
                                        index::KeyCriterion{"GARLAND AND SOME MORE", true}, index::KeyCriterion{}})
                ->searchKey,
            "GARLAND AND SOM");
  EXPECT_EQ(indexedSearch("{Esc}x", Field::Stars, "GARLAND"), Continuation::SearchScreen);
  // The next key in the star index is HAMILL, which does not hold the text, so the offer follows
  // after one entry.
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(state->search.lastSearchIndex, 2);
}

TEST_F(IndexedJobTest, NothingFoundInTheIndexIsSaidAndOffered) {
  EXPECT_EQ(indexedSearch("{dump}{Esc}x", Field::Title, "NOTHING"), Continuation::SearchScreen);
  EXPECT_TRUE(presenter.presented.empty());
  const std::string offer = terminal->dumps().front();
  EXPECT_EQ(dumpRow(offer, 20).substr(47, 22), "CAN'T FIND IN INDEX   ");
  EXPECT_EQ(dumpRow(offer, 21).substr(47, 26), "Push ESC, F1, or any other");
  EXPECT_EQ(dumpRow(offer, 22).substr(47, 29), "key for non-indexed search...");
}

TEST_F(IndexedJobTest, F1AtTheOfferStartsANewEntry) {
  EXPECT_EQ(indexedSearch("{F1}", Field::Title, "NOTHING"), Continuation::NewEntryFromCriteria);
}

// Members 2 and 3 are the star and director indexes. The cuts are 8 characters for the director,
// giving DIRECTOR, and 25 for the title, ending inside TWENTY. Without an active criterion there
// is no look-up at all.
TEST(IndexLookup, ChoosesStarsThenDirectorThenTitleAndCutsTheText) {
  using index::KeyCriterion;
  const auto title = KeyCriterion{"A TITLE OF MORE THAN TWENTY-FIVE CHARACTERS", true};
  const auto stars = KeyCriterion{"STARS", true};
  const auto director = KeyCriterion{"DIRECTOR OF IT", true};
  const auto none = KeyCriterion{};
  EXPECT_EQ(index::chooseIndexedLookup({title, stars, director})->member, 2);
  EXPECT_EQ(index::chooseIndexedLookup({title, none, director})->member, 3);
  EXPECT_EQ(index::chooseIndexedLookup({title, none, director})->searchKey, "DIRECTOR");
  EXPECT_EQ(index::chooseIndexedLookup({title, none, none})->searchKey, "A TITLE OF MORE THAN TWEN");
  EXPECT_FALSE(index::chooseIndexedLookup({none, none, none}));
}

class AlphabeticalJobTest : public JobTest {
 protected:
  // The walk needs the indexes opened by the start, and it must be placed on the first key before
  // it is handed over. It is moved into the source, so the local one is not to be used afterwards.
  Continuation listTitles(std::string_view keys) {
    catalog.write(true);
    start(keys);
    index::IndexWalk walk(state->indexes, 1);
    EXPECT_EQ(walk.first(), 0);
    return run(JobKind::AlphabeticalListing, std::make_unique<IndexOrder>(std::move(walk)));
  }
};

// Capitals have lower codes than small letters, so Zulu comes before zulu, and the blank padding
// puts ALIEN ahead of ALIENS. The two equal keys keep the order 2, 5.
TEST_F(AlphabeticalJobTest, ListsByCharacterCodeWithEqualKeysInIndexOrder) {
  catalog.add({{Field::Title, "zulu"}});     // 1
  catalog.add({{Field::Title, "ALIEN"}});    // 2
  catalog.add({{Field::Title, ""}});         // 3: a blank title has no key
  catalog.add({{Field::Title, "Zulu"}});     // 4
  catalog.add({{Field::Title, "ALIEN"}}, 9); // 5: deleted entries keep their keys
  catalog.add({{Field::Title, "ALIENS"}});   // 6
  EXPECT_EQ(listTitles("x"), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{2, 5, 6, 4, 1}));
  EXPECT_EQ(row(18).substr(47, 22), "NO OTHER MATCHES FOUND");
}

// A listing to the printer or a file reads the records a window at a time: each window's records are as they
// were when the window was read, so a change made behind the program's back shows from the next window on.
TEST_F(AlphabeticalJobTest, ReadingAheadGivesEachWindowTheRecordsOfItsOwnEntries) {
  for (const char* title : {"GAMMA", "ALPHA", "EPSILON", "BETA", "ZETA", "DELTA", "ETA"}) {
    catalog.add({{Field::Title, title}});
  }
  catalog.write(true);
  start("x");
  const catalog::FieldLocation& title = catalog::fieldLocation(Field::Title);
  presenter.onPresent = [&](std::uint32_t) {
    // The title has already been recorded when the hook runs, so the size is 1 at the first entry
    // and the file is changed just once, after the first window was read.
    if (presenter.titles.size() > 1) return;
    // Opened for reading and writing so that the file is not truncated. The stream closes at the
    // end of the hook, which puts the change on disk before the job reads on.
    std::fstream dat("VIDEOS.DAT", std::ios::binary | std::ios::in | std::ios::out);
    for (std::uint32_t n = 1; n <= catalog.count(); ++n) {
      // Entry numbers start at 1 and records at 0, hence n - 1. Only the title bytes change; the
      // index keeps the old keys, so the order of the listing stays the same.
      dat.seekp(static_cast<std::streamoff>((n - 1) * catalog::DatRecordLength + title.offset));
      dat << "CHANGED" << std::string(title.width - 7, ' ');
    }
  };
  index::IndexWalk walk(state->indexes, 1);
  ASSERT_EQ(walk.first(), 0);
  // The window is given in bytes: three records make the windows 2, 4, 6, then 3, 7, 1, then 5.
  const std::size_t threeEntries = 3 * catalog::DatRecordLength;
  EXPECT_EQ(run(JobKind::AlphabeticalListing,
                std::make_unique<IndexOrder>(std::move(walk), &state->catalog.dataFiles, threeEntries)),
            Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{2, 4, 6, 3, 7, 1, 5}));
  std::vector<std::string> titles;
  for (const std::string& shown : presenter.titles) titles.push_back(shown.substr(0, shown.find(' ')));
  // The first three titles come from the window read before the change; the others were read after
  // it.
  EXPECT_EQ(titles, (std::vector<std::string>{"ALPHA", "BETA", "DELTA", "CHANGED", "CHANGED", "CHANGED", "CHANGED"}));
}

// A listing of many windows reads the records of all the windows in one pass over the data files, made before
// the first window is given: a change behind the program's back after that does not show.
TEST_F(AlphabeticalJobTest, ALongListingReadsAllItsWindowsInOnePass) {
  const std::vector<std::string> titles = {"GAMMA", "ALPHA", "EPSILON", "BETA", "ZETA", "DELTA", "ETA",
                                           "THETA", "IOTA", "KAPPA", "LAMBDA", "MU"};
  for (const std::string& title : titles) catalog.add({{Field::Title, title}});
  catalog.write(true);
  start("x");
  presenter.onPresent = [&](std::uint32_t) {
    if (presenter.titles.size() == 2) {
      std::fstream dat("VIDEOS.DAT", std::ios::binary | std::ios::in | std::ios::out);
      for (std::uint32_t n = 1; n <= catalog.count(); ++n) {
        dat.seekp(static_cast<std::streamoff>((n - 1) * catalog::DatRecordLength +
                                              catalog::fieldLocation(Field::Title).offset));
        dat << "CHANGED ";
      }
    }
  };
  index::IndexWalk walk(state->indexes, 1);
  ASSERT_EQ(walk.first(), 0);
  EXPECT_EQ(run(JobKind::AlphabeticalListing,
                std::make_unique<IndexOrder>(std::move(walk), &state->catalog.dataFiles, catalog::DatRecordLength)),
            Continuation::SearchScreen);
  std::vector<std::string> sorted = titles;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> shown;
  for (const std::string& title : presenter.titles) shown.push_back(title.substr(0, title.find(' ')));
  EXPECT_EQ(shown, sorted);
  EXPECT_EQ(presenter.presented.size(), titles.size());
}

// A listing to a file as it reads ahead, one window kept or several, or through the spill, its reading ahead
// made in parts of some places or of all.
struct ReadAheadShape {
  const char* name;
  std::size_t windowEntries;
  std::size_t stepPlaces;
};

void PrintTo(const ReadAheadShape& c, std::ostream* out) { *out << c.name; }

class ReadAheadListing : public AlphabeticalJobTest {
 protected:
  static constexpr int Entries = 20;

  ReadAheadListing() {
    for (int n = 0; n < Entries; ++n) {
      // Titles out of the order of the numbers, some twice; a blank one has no key, a deleted entry keeps its.
      const std::string title = n % 9 == 4 ? "" : "TITLE " + std::to_string(n * 7 % 13);
      catalog.add({{Field::Title, title}, {Field::Stars, "STAR " + std::to_string(n)}}, n % 6 == 5 ? 9 : 2);
    }
    catalog.write(true);
    presenter.waits = false;
  }

  Continuation listThrough(std::string_view keys, std::optional<ReadAheadShape> shape) {
    job.source.reset();  // before the data files it reads ahead from go
    start(keys);
    return listFromTheStart(shape);
  }
  Continuation listFromTheStart(std::optional<ReadAheadShape> shape) {
    index::IndexWalk walk(state->indexes, 1);
    EXPECT_EQ(walk.first(), 0);
    if (!shape) return run(JobKind::AlphabeticalListing, std::make_unique<IndexOrder>(std::move(walk)));
    return run(JobKind::AlphabeticalListing,
               std::make_unique<IndexOrder>(std::move(walk), &state->catalog.dataFiles,
                                            shape->windowEntries * catalog::DatRecordLength, shape->stepPlaces));
  }
};

class ReadAheadListingTest : public ReadAheadListing, public ::testing::WithParamInterface<ReadAheadShape> {};

TEST_P(ReadAheadListingTest, GivesTheEntriesAndRecordsOfAListingThatReadsEachInTurn) {
  EXPECT_EQ(listThrough("x", std::nullopt), Continuation::SearchScreen);
  const std::vector<std::uint32_t> entries = presenter.presented;
  const std::vector<catalog::CatalogRecord> records = presenter.records;
  ASSERT_EQ(entries.size(), Entries - 2u) << "the blank titles have no key";
  presenter = RecordingPresenter();
  presenter.waits = false;
  EXPECT_EQ(listThrough("x", GetParam()), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, entries);
  EXPECT_TRUE(presenter.records == records);
  EXPECT_EQ(row(18).substr(47, 22), "NO OTHER MATCHES FOUND");
}

// Keys typed ahead are looked at after every part of the reading ahead: Esc, typed while the index is walked or
// the records are merged into the spill (after keys that are thrown away, one at each look), ends the listing
// before its first entry.
TEST_F(ReadAheadListing, SeesEscTypedAheadWhileItReadsAhead) {
  struct Case {
    ReadAheadShape shape;
    int keysBefore;  // the looks before the one that sees Esc
  };
  for (const Case& c : {Case{{"WindowsKeptAtTheFirstLook", 3, 1}, 0}, Case{{"WindowsKeptWhileWalking", 3, 1}, 10},
                        Case{{"SpillAtTheFirstLook", 1, 1}, 0}, Case{{"SpillWhileWalking", 1, 1}, 12},
                        Case{{"SpillWhileMerging", 1, 1}, 25}, Case{{"SpillWhileMergingInParts", 1, 4}, 6}}) {
    std::string keys = "{ahead}x";
    for (int key = 0; key < c.keysBefore; ++key) keys += "{ahead}y";
    presenter = RecordingPresenter();
    presenter.waits = false;
    EXPECT_EQ(listThrough(keys + "{ahead}{Esc}x", c.shape), Continuation::SearchScreen) << c.shape.name;
    EXPECT_EQ(presenter.presented, std::vector<std::uint32_t>{}) << c.shape.name;
    EXPECT_EQ(terminal->keysLeft(), 1u) << c.shape.name << ": the x is left";
  }
}

// No key comes; the program is asked to end (SIGTERM) after a number of looks for keys.
class EndAskedAfterLooks final : public terminal::Terminal {
 public:
  explicit EndAskedAfterLooks(int looks) : looksLeft_(looks) {}
  std::optional<terminal::KeyStroke> pollBusy(const terminal::Screen&) override {
    --looksLeft_;
    ++looks_;
    return std::nullopt;
  }
  std::optional<terminal::KeyStroke> pollIdle(const terminal::Screen&) override { throw terminal::InputExhausted{}; }
  terminal::KeyStroke waitKey(const terminal::Screen&) override { throw terminal::InputExhausted{}; }
  void finish(const terminal::Screen&) override {}
  int endingSignal() const override { return looksLeft_ > 0 ? 0 : SIGTERM; }
  int looks() const { return looks_; }

 private:
  int looksLeft_;
  int looks_ = 0;
};

// The request to end is seen at the first look for keys after it, also while the records are merged into the
// spill: the listing gives way at once, as when the keys run out.
TEST_F(ReadAheadListing, SeesARequestToEndWhileItMergesTheSpill) {
  EndAskedAfterLooks asking(25);
  startOn(asking);
  EXPECT_THROW(listFromTheStart(ReadAheadShape{"Spill", 1, 1}), terminal::InputExhausted);
  EXPECT_EQ(presenter.presented, std::vector<std::uint32_t>{});
  EXPECT_EQ(asking.looks(), 25) << "none after the request";
}

INSTANTIATE_TEST_SUITE_P(AlphabeticalJob, ReadAheadListingTest,
                         ::testing::Values(ReadAheadShape{"OneWindow", 64, 1},
                                           ReadAheadShape{"WindowsKept", 3, 1},
                                           ReadAheadShape{"ThroughTheSpill", 1, 1},
                                           ReadAheadShape{"ThroughTheSpillInFewParts", 1, 4},
                                           ReadAheadShape{"ThroughTheSpillInOnePart", 1, 1000}),
                         [](const ::testing::TestParamInfo<ReadAheadShape>& testCase) {
                           return std::string(testCase.param.name);
                         });

// The x is taken at the first look and changes nothing, so T0 is presented; F9 is found at the
// next look and stops the listing before T1.
TEST_F(AlphabeticalJobTest, EscOrF9TypedAheadStopsTheListing) {
  for (int n = 0; n < 3; ++n) catalog.add({{Field::Title, "T" + std::to_string(n)}});
  presenter.answers = {Answer::next()};
  EXPECT_EQ(listTitles("{ahead}x{ahead}{F9}"), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{1}));
}

// On the first entry listed the user saves a new title: the entry is shown again as saved, the listing goes
// on with the entry that followed the old key and never gives the saved entry a second time, where its new key
// (or its key added again behind an equal one) puts it in the listing's way.
struct SaveInTheListing {
  const char* name;
  std::vector<std::string> titles;  // entries 1, 2, ...
  std::string savedAs;              // the new title of the first entry listed
  std::vector<std::uint32_t> presented;
};

void PrintTo(const SaveInTheListing& c, std::ostream* out) { *out << c.name; }

class SaveInTheListingTest : public AlphabeticalJobTest, public ::testing::WithParamInterface<SaveInTheListing> {};

TEST_P(SaveInTheListingTest, GoesOnWithTheEntryThatFollowedTheOldKeyGivingEachEntryOnce) {
  const SaveInTheListing& c = GetParam();
  for (const std::string& title : c.titles) catalog.add({{Field::Title, title}});
  presenter.answers = {Answer{Answer::Kind::Save}};
  presenter.onSave = [&] {
    ndx::IndexEngine& engine = state->indexes.engine();
    const int handle = state->indexes.member(1).handle;
    const auto shown = static_cast<std::int32_t>(presenter.presented.front());
    const std::string& title = c.titles[static_cast<std::size_t>(shown - 1)];
    ASSERT_EQ(engine.remove(handle, title + std::string(40 - title.size(), ' '), shown), 0);
    ASSERT_EQ(engine.add(handle, c.savedAs + std::string(40 - c.savedAs.size(), ' '), shown), 0);
  };
  EXPECT_EQ(listTitles("x"), Continuation::SearchScreen);
  EXPECT_EQ(presenter.saves, 1);
  EXPECT_EQ(presenter.presented, c.presented);
}

INSTANTIATE_TEST_SUITE_P(
    AlphabeticalJob, SaveInTheListingTest,
    ::testing::Values(
        // The index then holds BETA, DELTA, EPSILON, GAMMA: BETA followed ALPHA.
        SaveInTheListing{"KeyFurtherOn", {"BETA", "ALPHA", "DELTA", "GAMMA"}, "EPSILON", {2, 2, 1, 3, 4}},
        SaveInTheListing{"KeyFurtherOnAtTheEnd", {"BETA", "ALPHA"}, "ZETA", {2, 2, 1}},
        SaveInTheListing{"KeyEarlier", {"DELTA", "BETA", "GAMMA"}, "ALPHA", {2, 2, 1, 3}},
        // The first ALPHA saved as it was: its key goes in again behind the other ALPHA.
        SaveInTheListing{"SameKeyBehindAnEqualOne", {"ALPHA", "ALPHA", "BETA"}, "ALPHA", {1, 1, 2, 3}}),
    [](const ::testing::TestParamInfo<SaveInTheListing>& testCase) { return std::string(testCase.param.name); });

// The saved entry is shown again although nothing follows it; the next step then finds the end of
// the index instead of starting over.
TEST_F(AlphabeticalJobTest, ASaveOfTheLastEntryEndsTheListingAfterShowingItAgain) {
  catalog.add({{Field::Title, "ALPHA"}});
  catalog.add({{Field::Title, "BETA"}});
  presenter.answers = {Answer::next(), Answer{Answer::Kind::Save}};
  EXPECT_EQ(listTitles("x"), Continuation::SearchScreen);
  EXPECT_EQ(presenter.presented, (std::vector<std::uint32_t>{1, 2, 2}));
}

}  // namespace
}  // namespace kornix::search
