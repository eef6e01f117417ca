// Bringing back an entry that a second F4 emptied: `kornix-utility undelete N`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/level.h"
#include "ndx/ndx_test_support.h"
#include "ndx/tree_check.h"
#include "utility/edits/index_switch.h"
#include "utility/edits/undelete.h"
#include "utility/reindex/reindex.h"
#include "utility_catalog.h"
#include "utility_process.h"

namespace kornix::testing {
namespace {

using catalog::Field;

// Entries 1 to 4: Zulu in use, Alien emptied by F4 twice (its CO-STAR(s) on the second data file), Brazil marked
// deleted, and a record emptied that holds nothing.
void storeCatalogue() {
  StoredEntry alien = entry("Alien", "Weaver", "Scott");
  alien.fields[Field::Renamable2] = "Hurt";
  // The order of the list fixes the entry numbers: storeEntries starts at the first free number,
  // which is 1 in a fresh directory, so the tests below can speak of entries 1 to 4. The advanced
  // level is needed for Alien's second-file field to be stored at all.
  storeEntries(catalog::AdvancedLevel, {entry("Zulu", "Caine", "Endfield"), alien, entry("Brazil", "Pryce", "Gilliam", true),
                                        entry("", "", "")});
}

// F4 twice on an entry, as kornix's edit screen does it: the DAT status word alone, the indexes left alone.
void emptyEntry(catalog::EntryNumber entry) {
  // The entry must be in use when this is called: the first toggle marks it deleted and the second
  // empties it. Called on entry 3, which is marked deleted from the start, the two toggles would
  // not end at the emptied state. The files are held by a local object, so they are let go before
  // a test runs the utility on them.
  catalog::DataFiles data;
  data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::AdvancedLevel, {});
  data.toggleDeleted(entry);
  data.toggleDeleted(entry);
}

// One argument that undelete must turn down, with the exit status and the first line of error
// output expected, its line end included.
struct RefusalCase {
  const char* name;
  std::string argument;
  int status;
  std::string message;
};

class UndeleteRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Entry 4 is emptied first so that the EmptyRecord case meets a record that has been emptied but
// has nothing to bring back. The comparison of the whole directory catches a stray new file as
// well as a changed one.
TEST_P(UndeleteRefusal, SaysWhyAndChangesNothing) {
  WorkingDirectory directory;
  storeCatalogue();
  emptyEntry(4);
  const auto before = directoryBytes(directory);
  const CommandResult result = runUtilityCommand({"undelete", GetParam().argument});
  EXPECT_EQ(result.status, GetParam().status);
  // Only the first line is compared, because a bad command line (status 2) is followed by a second
  // line pointing to --help. With no line end in the output, npos + 1 wraps to 0 and the text
  // compared is empty, so the check still fails.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), GetParam().message);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(directoryBytes(directory), before);
}

// Status 2 is for text that is no whole number, status 1 for a number the catalogue turns down.
// That is why "0" gives 1 and not 2: it reads as a number, but entries start at 1.
INSTANTIATE_TEST_SUITE_P(
    Entries, UndeleteRefusal,
    ::testing::Values(
        RefusalCase{"NotANumber", "2a", 2, "kornix-utility: undelete: \"2a\" is not an entry number\n"},
        RefusalCase{"Decimal", "1.5", 2, "kornix-utility: undelete: \"1.5\" is not an entry number\n"},
        RefusalCase{"Zero", "0", 1, "kornix-utility undelete: there is no entry 0: VIDEOS.DAT holds entries 1 to 4\n"},
        RefusalCase{"BeyondTheDataFile", "5", 1,
                    "kornix-utility undelete: there is no entry 5: VIDEOS.DAT holds entries 1 to 4\n"},
        RefusalCase{"InUse", "1", 1, "kornix-utility undelete: entry 1 is in use already; nothing was changed\n"},
        RefusalCase{"MarkedDeleted", "3", 1,
                    "kornix-utility undelete: entry 3 is marked deleted, not emptied: in kornix (menu item 2, entry 3) "
                    "F5 saves it as an entry in use, F4 empties it; nothing was changed\n"},
        RefusalCase{"EmptyRecord", "4", 1,
                    "kornix-utility undelete: entry 4 is empty: it holds no data to bring back; nothing was changed\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Whether the indexes were rebuilt after the entry was emptied (which leaves its keys out) or not (a deleted
// entry keeps its keys, so the emptied one still has them).
class UndeleteWithIndexes : public ::testing::TestWithParam<bool> {};

// The data files are copied before the entry is emptied, and undelete must bring both back byte
// for byte. The exact key lists then show that entry 2 has one key in each index checked, whether
// its keys had to be added again or were still there.
TEST_P(UndeleteWithIndexes, GivesBackTheEntryAsItWasWithItsKeysOnce) {
  WorkingDirectory directory;
  storeCatalogue();
  const std::vector<std::uint8_t> dataBefore = directory.read("VIDEOS.DAT");
  const std::vector<std::uint8_t> secondBefore = directory.read("VIDEOS.DA2");
  utility::reindexCatalog({});
  // The rebuild has to come first: switching on is refused while an index file is missing.
  utility::switchIndexes({}, true);
  emptyEntry(2);
  if (GetParam()) utility::reindexCatalog({});

  const CommandResult result = runUtilityCommand({"undelete", "2"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Entry 2 (Alien) is in use again; its keys are in the indexes.\n");
  EXPECT_EQ(directory.read("VIDEOS.DAT"), dataBefore);
  EXPECT_EQ(directory.read("VIDEOS.DA2"), secondBefore);
  EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  using ndx::testing::paddedKey;
  // Lists are compared in key order, so a second key for Alien or a lost one fails. Brazil keeps
  // its key although it is marked deleted, and entry 4 has none because its title is blank.
  EXPECT_EQ(ndx::checkTree(directory.path() / "VIDEOS01.NDX").entries,
            (std::vector<ndx::IndexEntry>{{paddedKey("Alien"), 2}, {paddedKey("Brazil"), 3}, {paddedKey("Zulu"), 1}}));
  // The same three entries ordered by director, which puts entry 1 first and entry 2 last.
  EXPECT_EQ(ndx::checkTree(directory.path() / "VIDEOS03.NDX").entries,
            (std::vector<ndx::IndexEntry>{{paddedKey("Endfield"), 1}, {paddedKey("Gilliam"), 3}, {paddedKey("Scott"), 2}}));
  EXPECT_EQ(runUtilityCommand({"undelete", "2"}).status, 1) << "in use now";
}

// Bool() runs the test with false and then true; true is the run that rebuilds after the emptying.
INSTANTIATE_TEST_SUITE_P(Indexes, UndeleteWithIndexes, ::testing::Bool(),
                         [](const auto& tested) { return tested.param ? "RebuiltSince" : "AsF4LeftThem"; });

// A journal that cannot be written (the file size limit of `ulimit -f`) stops the change before or as it
// writes: every file is left as it was.
TEST(Undelete, ThatFailsHalfWayLeavesEveryFileAsItWas) {
  WorkingDirectory directory;
  storeCatalogue();
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  emptyEntry(2);
  const auto before = directoryBytes(directory);
  // The limits are in bytes and hold for a whole process, so the utility runs as a child here and
  // not inside the test. The three runs share one directory, which works only because each failed
  // run leaves entry 2 emptied for the next.
  for (const rlim_t limit : {rlim_t{100}, rlim_t{700}, rlim_t{1200}}) {
    const UtilityProcess::Ended ended = runUtility(directory.path(), {"undelete", "2"}, {.fileSizeLimit = limit});
    // Writing past the file size limit raises SIGXFSZ, which ends a process by default. The
    // utility has to take it as a failed write and exit with status 1 by itself.
    ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status;
    EXPECT_EQ(ended.status, 1) << limit;
    EXPECT_NE(ended.err.find("nothing was changed"), std::string::npos) << ended.err;
    EXPECT_EQ(directoryBytes(directory), before) << limit;
  }
}

// The indexes are neither built nor switched on here, so the message has no word about keys and
// undelete must not create an index file.
TEST(Undelete, WithTheIndexesOffWritesOnlyTheEntry) {
  WorkingDirectory directory;
  storeCatalogue();
  const std::vector<std::uint8_t> dataBefore = directory.read("VIDEOS.DAT");
  emptyEntry(2);
  const CommandResult result = runUtilityCommand({"undelete", "2"});
  EXPECT_EQ(result.out, "Entry 2 (Alien) is in use again.\n");
  EXPECT_EQ(directory.read("VIDEOS.DAT"), dataBefore);
  EXPECT_FALSE(directory.exists("VIDEOS01.NDX"));
}

// The menu runs share one directory, so their order matters: the refusals and the empty answer
// come first, and the run that really brings entry 2 back comes last.
TEST(UndeleteInTheMenu, IsItemSevenAndSaysWhatItDidOrWhyNot) {
  WorkingDirectory directory;
  storeCatalogue();
  const std::vector<std::uint8_t> dataBefore = directory.read("VIDEOS.DAT");
  emptyEntry(2);
  // The highlight starts on item 1, and Up wraps round to the last item.
  MenuRun run = runMenu("{Up}");
  EXPECT_EQ(run.text(17, 28, 33), " <7> Bring Back An Emptied Entry ");
  EXPECT_EQ(run.waiting->shownCell(17, 28).attribute, 0x70) << "Up from item 1 selects item 7";

  // The first key picks item 7 and the rest answers its prompt, so this asks for entry 1.
  run = runMenu("71{Enter}");
  EXPECT_TRUE(run.shows("entry 1 is in use already; nothing was changed")) << run.row(7);
  run = runMenu("7x{Enter}");
  EXPECT_TRUE(run.shows("\"x\" is not an entry number.")) << run.row(5);
  run = runMenu("7{Enter}");
  EXPECT_EQ(run.text(1, 22, 37), "  L I B R A R Y   U T I L I T I E S  ") << "Enter alone goes back";
  // A blank before the number is accepted: " 2" means entry 2.
  run = runMenu("7 2{Enter}");
  EXPECT_TRUE(run.shows("Entry 2 (Alien) is in use again.")) << run.row(7);
  EXPECT_EQ(directory.read("VIDEOS.DAT"), dataBefore);
}

// One field to fill and the catalogue level at which the record is judged.
struct DataCase {
  const char* name;
  Field field;
  int level;
  bool holdsData;
};

class EmptiedRecord : public ::testing::TestWithParam<DataCase> {};

// All fields are blanked first, so the one field set to "x" alone decides the result. A record
// never filled, with zero bytes in place of blanks, must count as holding nothing too.
TEST_P(EmptiedRecord, HoldsDataWhenAFieldOfItsLevelHoldsText) {
  catalog::CatalogRecord record;
  for (int field = 0; field < catalog::FieldCount; ++field) record.setField(static_cast<Field>(field), "");
  record.setField(GetParam().field, "x");
  EXPECT_EQ(utility::holdsData(record, GetParam().level), GetParam().holdsData);
  EXPECT_FALSE(utility::holdsData(catalog::CatalogRecord(), GetParam().level)) << "zero bytes";
}

// The same field can count or not: text in Renamable9 is data at the advanced level, but at the
// collector level its file is not part of the catalogue and the text is ignored.
INSTANTIATE_TEST_SUITE_P(
    Fields, EmptiedRecord,
    ::testing::Values(DataCase{"Title", Field::Title, catalog::CollectorLevel, true},
                      DataCase{"Value", Field::Value, catalog::CollectorLevel, true},
                      DataCase{"SecondFileAtItsLevel", Field::Renamable9, catalog::AdvancedLevel, true},
                      DataCase{"SecondFileBelowItsLevel", Field::Renamable9, catalog::CollectorLevel, false},
                      DataCase{"ThirdFileBelowItsLevel", Field::Studio, catalog::AdvancedLevel, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace kornix::testing
