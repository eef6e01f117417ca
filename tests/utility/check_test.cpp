/*
 * Spoils a small catalogue in one way after another and compares what the check reports with the
 * lines expected. The fixture lays down five entries and their indexes; a test then changes an
 * index, a record, the control file or a whole file, and calls checkCatalog for its report or runs
 * the check command for its exit status and text. Whatever opens a file to spoil it is gone before
 * the check reads that file. Problems make a report unsound and the command end with 1, while
 * notes leave both as they are.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "catalog/level.h"
#include "ndx/index_engine.h"
#include "ndx/ndx_test_support.h"
#include "support/scenario.h"
#include "utility/check/catalog_check.h"
#include "utility/edits/index_switch.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_error.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

using ndx::testing::paddedKey;

// A sound catalogue of five entries at level ADVANCED, one deleted and one without STAR(s), its indexes
// rebuilt and on.
class CatalogCheck : public ::testing::Test {
 protected:
  // Entries are numbered from 1 in this order, and the tests name them by number: 1 Zulu, 2 Alien
  // with Sigourney Weaver, 3 Brazil, 4 the deleted Alien, 5 Casablanca.
  void SetUp() override {
    storeEntries(catalog::AdvancedLevel, {entry("Zulu", "Michael Caine", "Cy Endfield"), entry("Alien", "Sigourney Weaver", "Ridley Scott"),
                                          entry("Brazil", "", "Terry Gilliam"), entry("Alien", "Tom Skerritt", "Ridley Scott", true),
                                          entry("Casablanca", "Humphrey Bogart", "Michael Curtiz")});
    // The rebuild comes before the switch, which does not rebuild anything itself: the other order
    // would have the indexes on before their keys match the data.
    utility::reindexCatalog({});
    utility::switchIndexes({}, true);
  }

  // Changes an index with the engine.
  void onIndex(const std::string& name, const std::function<void(ndx::IndexEngine&, int)>& change) {
    ndx::IndexEngine engine;
    int handle = 0;
    // A failed ASSERT_EQ leaves only this helper, not the test that called it; the change is then
    // not made, and the test goes on to its own expectations.
    ASSERT_EQ(engine.open(name, handle), ndx::status::Ok);
    change(engine, handle);
    engine.close(handle);
  }

  // Hands the open data files and control file of the current directory to the change. Nothing
  // here touches the indexes, so a record changed this way leaves its old keys behind. Both
  // objects end with the call.
  void onData(const std::function<void(catalog::DataFiles&, catalog::ControlFile&)>& change) {
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    catalog::DataFiles data;
    data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::AdvancedLevel, {});
    change(data, control);
  }

  // Looks for the text anywhere in a problem line, for damage that may bring further lines with
  // it.
  static bool mentions(const utility::CheckReport& report, const std::string& text) {
    for (const std::string& problem : report.problems) {
      if (problem.find(text) != std::string::npos) return true;
    }
    return false;
  }

  static std::string listed(const utility::CheckReport& report) {
    std::string all;
    for (const std::string& problem : report.problems) all += problem + "\n";
    return all;
  }

  // The tests reach the catalogue both through path() and by bare file names, so this has to stay
  // the current directory while a test runs.
  WorkingDirectory directory;
};

TEST_F(CatalogCheck, FindsNothingOnASoundCatalogue) {
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(report.sound()) << listed(report);
  EXPECT_EQ(report.records, 5u);
  EXPECT_EQ(report.indexesChecked, 3);
  const CommandResult command = runUtilityCommand({"check"});
  EXPECT_EQ(command.status, 0);
  EXPECT_EQ(command.out, "5 records and 3 index files checked: no problems found.\n");
}

TEST_F(CatalogCheck, FindsAMissingIndexKey) {
  onIndex("VIDEOS01", [](ndx::IndexEngine& engine, int handle) { engine.remove(handle, paddedKey("Brazil"), 3); });
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_EQ(report.problems, std::vector<std::string>{"VIDEOS01.NDX: entry 3 is missing with its TITLE \"Brazil\""});
  EXPECT_EQ(runUtilityCommand({"check"}).status, 1);
}

TEST_F(CatalogCheck, FindsAKeyWhoseEntryChanged) {
  // VIDEOS02 keeps the key of the old STAR(s). The check pairs key and entry by number and reports
  // one difference, not a missing key and an extra one.
  onData([](catalog::DataFiles& data, catalog::ControlFile&) {
    catalog::CatalogRecord record = data.read(2);
    record.setField(catalog::Field::Stars, "Sigourney Weaver, John Hurt");
    data.rewrite(2, record);
  });
  EXPECT_EQ(utility::checkCatalog({}).problems,
            std::vector<std::string>{"VIDEOS02.NDX: entry 2 has the key \"Sigourney Weaver\", but its STAR(s) is "
                                     "\"Sigourney Weaver, John Hurt\""});
}

TEST_F(CatalogCheck, FindsExtraKeys) {
  onIndex("VIDEOS03", [](ndx::IndexEngine& engine, int handle) {
    engine.add(handle, paddedKey("Alan Smithee"), 9);
    engine.add(handle, paddedKey("Ridley Scott"), 2);
    engine.add(handle, paddedKey("Alan Smithee"), 3);
  });
  // The lines come in the order of the keys and, under one key, of the entry numbers: 3 stands
  // before 9 although it was added later. Entry 4 shares the key "Ridley Scott" with entry 2,
  // which is no repetition: that takes the same key and the same entry.
  EXPECT_EQ(utility::checkCatalog({}).problems,
            (std::vector<std::string>{
                "VIDEOS03.NDX: the key \"Alan Smithee\" of entry 3 is not its DIRECTOR \"Terry Gilliam\"",
                "VIDEOS03.NDX: the key \"Alan Smithee\" of entry 9, which is no entry in use or deleted",
                "VIDEOS03.NDX: the key \"Ridley Scott\" of entry 2 is there twice"}));
}

TEST_F(CatalogCheck, FindsAWrongEntryCount) {
  onData([](catalog::DataFiles&, catalog::ControlFile& control) { control.setEntryCount(50); });
  EXPECT_EQ(utility::checkCatalog({}).problems,
            std::vector<std::string>{"VIDEOS.KXR: the entry count 50 is more than the 5 records of VIDEOS.DAT"});
}

TEST_F(CatalogCheck, FindsABrokenLink) {
  onData([](catalog::DataFiles& data, catalog::ControlFile&) {
    catalog::CatalogRecord record = data.read(4);
    record.setPreviousEntry(2);  // entry 3 is passed over
    data.rewrite(4, record);
    data.toggleDeleted(4);
  });
  const utility::CheckReport report = utility::checkCatalog({});
  // The links are followed back from the last entry: 5, 4, then 2 by the changed link. Entry 2
  // still names 3 as its next, not 4, which is the broken link; 3 is not reached, which is the
  // second problem.
  EXPECT_EQ(report.problems,
            (std::vector<std::string>{"VIDEOS.DAT, entry 4: broken link: its previous entry 2 has next entry 3",
                                      "VIDEOS.DAT, entry 3: not on the chain of links from the last entry"}));
}

TEST_F(CatalogCheck, FindsADamagedIndexPage) {
  {
    // Opening for reading as well as writing keeps the contents, where an output stream alone
    // would empty the file. The block closes the stream before the check reads the page.
    std::fstream file(directory.path() / "VIDEOS02.NDX", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(512);
    // The count is stored low byte first, so these bytes are 0x30, or 48. The length 4 is given
    // because the text holds zero bytes, at which a plain string would end.
    file.write("\x30\0\0\0", 4);  // page 1 claims 48 keys
  }
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(mentions(report, "VIDEOS02.NDX: page 1: leaf key count 48")) << listed(report);
}

TEST_F(CatalogCheck, FindsStatusWordsAndFilesThatDoNotFitTheLevel) {
  onData([](catalog::DataFiles& data, catalog::ControlFile&) {
    catalog::CatalogRecord record = data.read(5);
    record.setStatus(5);
    platform::RecordFile::open("VIDEOS.DAT", catalog::DatRecordLength).write(5, record.part(catalog::RecordPart::Dat));
  });
  std::filesystem::remove(directory.path() / "VIDEOS.DA2");
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(mentions(report, "VIDEOS.DA2 is missing; the level ADVANCED keeps fields in it")) << listed(report);
  EXPECT_TRUE(mentions(report, "VIDEOS.DAT, entry 5: status word 5 is not 0 (empty), 2 (in use) or 9 (deleted)"))
      << listed(report);
}

TEST_F(CatalogCheck, AMissingIndexIsAProblemOnlyWhileTheIndexesAreOn) {
  std::filesystem::remove(directory.path() / "VIDEOS03.NDX");
  EXPECT_EQ(utility::checkCatalog({}).problems,
            std::vector<std::string>{"VIDEOS03.NDX is missing, though the indexes are on"});
  utility::switchIndexes({}, false);
  EXPECT_TRUE(utility::checkCatalog({}).sound());
}

// An import with the indexes off leaves them behind the data: check says they are left out, and finds nothing.
TEST_F(CatalogCheck, LeavesTheIndexesOutWhileTheyAreOffAndSaysSo) {
  utility::switchIndexes({}, false);
  std::ofstream("more.csv") << "TITLE,STAR(s),DIRECTOR\r\nMetropolis,Brigitte Helm,Fritz Lang\r\nBrazil,,\r\n";
  ASSERT_EQ(runUtilityCommand({"import", "more.csv"}).status, 0);
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(report.sound()) << listed(report);
  EXPECT_EQ(report.indexesChecked, 0);
  const CommandResult command = runUtilityCommand({"check"});
  EXPECT_EQ(command.status, 0);
  EXPECT_EQ(command.out,
            "The indexes are off: VIDEOS01.NDX to VIDEOS03.NDX are not checked (reindex, then index on).\n"
            "7 records and 0 index files checked: no problems found.\n");
  utility::switchIndexes({}, true);  // on again without a rebuild: the keys of the import are missing
  EXPECT_TRUE(mentions(utility::checkCatalog({}), "VIDEOS01.NDX: entry 6 is missing with its TITLE \"Metropolis\""));
}

// A FIFO, a directory or a device where a file of the catalogue belongs is named as what it is, at once: no open
// waits for a writer that never comes.
TEST_F(CatalogCheck, NamesAFileOfAnotherKindWithoutWaitingOnIt) {
  struct Case {
    const char* file;
    bool fifo;  // else a directory
    const char* problem;
  };
  // Each case puts one odd file in the place of a real one and undoes that at its end, so the next
  // starts from a sound catalogue.
  for (const Case& c : {Case{"VIDEOS.DAT", true, "VIDEOS.DAT is a FIFO, not a data file"},
                        Case{"VIDEOS.DA2", false, "VIDEOS.DA2 is a directory, not a data file"},
                        Case{"VIDEOS.KXR", true, "VIDEOS.KXR is a FIFO, not a control file"},
                        Case{"VIDEOS02.NDX", true, "VIDEOS02.NDX: is a FIFO, not an index file"},
                        Case{"VIDEOS03.NDX", false, "VIDEOS03.NDX: is a directory, not an index file"}}) {
    std::filesystem::rename(c.file, "aside");
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(c.file, 0600), 0);
    } else {
      std::filesystem::create_directory(c.file);
    }
    const auto started = std::chrono::steady_clock::now();
    const CommandResult command = runUtilityCommand({"check"});
    // Opening a FIFO to read normally blocks until someone opens it to write, which nobody does
    // here; an answer within a second shows that the check did not wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.file;
    EXPECT_EQ(command.status, 1) << c.file;
    EXPECT_NE(command.out.find(std::string(c.problem) + "\n"), std::string::npos) << command.out << command.err;
    // This takes a FIFO or an empty directory, and throws if the check had put anything into the
    // directory.
    std::filesystem::remove(c.file);
    std::filesystem::rename("aside", c.file);
  }
}

TEST_F(CatalogCheck, CallsAPartialControlRecordWhatItIs) {
  // Five bytes after the whole records make a partial one. The number of whole records expected
  // comes from the file's size, as the division by 14 drops those five.
  std::ofstream("VIDEOS.KXR", std::ios::binary | std::ios::app).write("\0\0\0\0\0", 5);
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(mentions(report, "VIDEOS.KXR: its last record is partial: " +
                                   std::to_string(std::filesystem::file_size("VIDEOS.KXR")) + " bytes are " +
                                   std::to_string(std::filesystem::file_size("VIDEOS.KXR") / 14) +
                                   " whole 14-byte records and 5 bytes of one more"))
      << listed(report);
}

// Files a change left behind when it was cut off are named, as notes: the catalogue is sound.
TEST_F(CatalogCheck, NamesTheFilesAnUnfinishedChangeLeftBehind) {
  // The two names beginning with OTHER belong to no file of the catalogue and must not be noted.
  // The notes also come in another order than this list.
  for (const char* name : {"VIDEOS02.NDX.new", "VIDEOS.DAT.new", "KORNIX.KXF.new", "OTHER.new", "VIDEOS03.NDX.kept",
                           "OTHER.kept"}) {
    std::ofstream(name) << "half";
  }
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(report.sound()) << listed(report);
  const std::string note = ": left by an unfinished change; unused, the next one replaces it.";
  EXPECT_EQ(report.notes,
            (std::vector<std::string>{
                "VIDEOS.DAT.new" + note, "VIDEOS02.NDX.new" + note, "KORNIX.KXF.new" + note,
                "VIDEOS03.NDX.kept: an old index an import kept aside and did not get to remove; unused, the next one "
                "removes it."}));
  EXPECT_EQ(runUtilityCommand({"check"}).status, 0);
}

// F4 twice on the edit form empties an entry (status 0) and keeps its data and keys: check lists it by number
// and title as a note, not as damage, and a record never written is not one.
TEST_F(CatalogCheck, ListsTheEmptiedEntriesThatStillHoldTheirData) {
  onData([](catalog::DataFiles& data, catalog::ControlFile&) {
    data.toggleDeleted(3);  // Brazil: deleted,
    data.toggleDeleted(3);  // then emptied
    data.toggleDeleted(4);  // the deleted Alien emptied
  });
  // Appends a sixth record of zero bytes: its status is 0 like that of an emptied entry, but as it
  // holds no data it gives neither a note nor a problem.
  std::ofstream("VIDEOS.DAT", std::ios::binary | std::ios::app) << std::string(catalog::DatRecordLength, '\0');
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(report.sound()) << listed(report);
  // The indexes still hold the keys of entries 3 and 4, and these do not count as extra. The
  // advice on undelete comes once, after the entries.
  EXPECT_EQ(report.notes,
            (std::vector<std::string>{"VIDEOS.DAT, entry 3 \"Brazil\": emptied (status 0), its data still there",
                                      "VIDEOS.DAT, entry 4 \"Alien\": emptied (status 0), its data still there",
                                      "An emptied entry is brought back, as it was, with kornix-utility undelete N."}));
  EXPECT_EQ(runUtilityCommand({"check"}).status, 0);
}

// Keys that name entries the catalogue does not have: the number of the damage, and where it lies.
TEST(CatalogCheckOfAPhantomEntry, NamesAKeyBeyondTheDataFileOrTheEntryLimit) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Zulu", "", ""), entry("Alien", "", "")});
  utility::reindexCatalog({});
  utility::switchIndexes({}, true);
  // Laid over the index after the rebuild, which would otherwise write it anew; without
  // overwrite_existing copy_file would throw, as the file is there. The fixture must hold the keys
  // of Zulu and Alien too, or the output below would name them as missing.
  std::filesystem::copy_file(ndx::testing::fixtureDir() / "damaged" / "small-phantom-entry.ndx", "VIDEOS01.NDX",
                             std::filesystem::copy_options::overwrite_existing);
  {
    ndx::IndexEngine engine;
    int handle = 0;
    ASSERT_EQ(engine.open("VIDEOS01", handle), ndx::status::Ok);
    // One more than the highest entry number, 16777216; the engine itself takes it. Entry 3 is
    // within that limit but past the two records, which gives the other message.
    ASSERT_EQ(engine.add(handle, paddedKey("Zz"), 16'777'217), ndx::status::Ok);
    ASSERT_EQ(engine.add(handle, paddedKey("Zz"), 3), ndx::status::Ok);
  }
  // Compared again at the end: looking for an entry far past the last record must not make the
  // data file longer.
  const std::uintmax_t size = std::filesystem::file_size("VIDEOS.DAT");
  const CommandResult command = runUtilityCommand({"check"});
  EXPECT_EQ(command.status, 1);
  EXPECT_EQ(command.out,
            "VIDEOS01.NDX: the key \"Metropolis\" of entry 2147483647, which is beyond the highest entry number, "
            "16777216\n"
            "VIDEOS01.NDX: the key \"Zz\" of entry 3, which is no entry in use or deleted\n"
            "VIDEOS01.NDX: the key \"Zz\" of entry 16777217, which is beyond the highest entry number, 16777216\n"
            "2 records and 3 index files checked: 3 problem lines.\n");
  EXPECT_EQ(std::filesystem::file_size("VIDEOS.DAT"), size);
}

TEST(CatalogCheckWithoutCatalogue, SaysThereIsNone) {
  WorkingDirectory directory;
  const CommandResult command = runUtilityCommand({"check"});
  EXPECT_EQ(command.status, 1);
  EXPECT_EQ(command.err, "kornix-utility check: there is no catalogue VIDEOS.DAT here (its data file is missing)\n");
  // The check must not create the files it looks for.
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

}  // namespace
}  // namespace kornix::testing
