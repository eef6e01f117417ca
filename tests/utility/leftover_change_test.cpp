/*
 * Leaves a journal beside a small catalogue, then runs the commands or the menu on it and checks
 * what they say and what becomes of the files. Depending on the journal, the change is undone, the
 * journal is set aside, or the program refuses and touches nothing. The helpers that leave a
 * journal work on names in the current directory, so a WorkingDirectory and stored entries must
 * come first. The contents of the data and control files, read before and after a run, show
 * whether anything was put back wrongly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/level.h"
#include "platform/file_lock.h"
#include "store/catalog_journal.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// Leaves the catalogue as a change cut off leaves it: its journal, and the files changed behind it (the data
// file grown, the control file's count raised).
void leaveChangeCutOff() {
  const catalog::CatalogNames names = catalog::deriveCatalogNames("VIDEOS.DAT");
  store::RollbackJournal journal = store::beginCatalogChange(names, {}, {});
  // The data file only grows below, so no old bytes need keeping, whereas the control file is
  // changed in place and is kept whole.
  journal.keepRange(names.dataFile, 0, 0);
  journal.keepWholeFile(names.controlFile);
  // The journal must be on disk before the first change; otherwise a cut could leave changed files
  // with nothing to restore them from.
  journal.makeDurable();
  // Three records of filler and a count of 99 agree neither with each other nor with the entries
  // stored, so a change left in place shows in the results.
  std::ofstream(names.dataFile, std::ios::binary | std::ios::app) << std::string(3 * catalog::DatRecordLength, 'x');
  catalog::ControlFile control;
  control.open(names.controlFile);
  control.setEntryCount(99);
}  // the journal is left behind, unfinished

// Returns copies of the bytes, so a result taken before a run stays valid for comparison after it.
std::map<std::string, std::vector<std::uint8_t>> catalogueFiles(const TemporaryDirectory& directory) {
  return {{"VIDEOS.DAT", directory.read("VIDEOS.DAT")}, {"VIDEOS.KXR", directory.read("VIDEOS.KXR")}};
}

// Compared with the whole error output, so a command may add no other message to it.
constexpr const char* Undone = "kornix-utility: VIDEOS.KXJ: a change of the catalogue that did not finish was undone; "
                               "VIDEOS.DAT is as it was before it\n";

class LeftoverChange : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(LeftoverChange, IsPutBackAndToldBeforeTheCommandReadsTheCatalogue) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott"), entry("Brazil", "Pryce", "Gilliam")});
  std::ofstream(directory.path() / "in.csv", std::ios::binary) << "TITLE\r\nCasablanca\r\n";
  // Taken before the change is cut off: this is the state the undoing must bring back.
  const auto before = catalogueFiles(directory);
  leaveChangeCutOff();

  const CommandResult result = runUtilityCommand(GetParam());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, Undone);
  EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  // Two records, not five: the three appended ones must be gone before the check counts.
  if (GetParam().front() == "check") {
    EXPECT_NE(result.out.find("2 records and 0 index files checked: no problems found"), std::string::npos)
        << result.out;
  }
  // An export does not write to the catalogue, so the files must equal the earlier ones byte for
  // byte.
  if (GetParam().front() == "export") {
    EXPECT_EQ(catalogueFiles(directory), before);
  }
  // The number 3 follows the two stored entries; a count left at 99 or leftover records would give
  // another.
  if (GetParam().front() == "import") {
    EXPECT_NE(result.out.find("1 entry imported from in.csv, numbered 3."), std::string::npos) << result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, LeftoverChange,
                         ::testing::Values(std::vector<std::string>{"check"}, std::vector<std::string>{"export"},
                                           std::vector<std::string>{"labels"}, std::vector<std::string>{"index"},
                                           std::vector<std::string>{"reindex"},
                                           std::vector<std::string>{"labels", "2", "GUESTS"},
                                           std::vector<std::string>{"index", "off"},
                                           std::vector<std::string>{"import", "in.csv"}),
                         [](const auto& tested) {
                           // Test names allow only letters, digits and underscores, so "import"
                           // and "in.csv" become "importin_csv". The cast matters because isalnum
                           // is undefined for negative characters.
                           std::string name;
                           for (const std::string& word : tested.param) {
                             for (const char c : word) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST(LeftoverChange, IsPutBackWhenTheMenuStartsWhichSaysSo) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  const auto before = catalogueFiles(directory);
  leaveChangeCutOff();

  const MenuRun run = runMenu("");
  EXPECT_TRUE(run.shows(" UNFINISHED CHANGE UNDONE ")) << run.row(23);
  EXPECT_FALSE(directory.exists("VIDEOS.KXJ"));
  EXPECT_EQ(catalogueFiles(directory), before);
}

// A change finished through another name of the catalogue's files (a directory of hard links) leaves the
// journal's other name behind, ended.
void leaveStaleJournal() {
  leaveChangeCutOff();
  // Both names lead to one file, so the journal ended under the first name reads as ended under
  // the second. The rename then puts it where the next command looks, with the catalogue already
  // restored.
  std::filesystem::create_hard_link("VIDEOS.KXJ", "OTHER.KXJ");
  store::putBackLeftoverChange(catalog::deriveCatalogNames("VIDEOS.DAT"), {}, {});
  std::filesystem::rename("OTHER.KXJ", "VIDEOS.KXJ");
}

void leaveNotes() { std::ofstream("VIDEOS.KXJ", std::ios::binary) << "my notes\n"; }

// The status is expected of the command and of the menu alike. An empty menu text means that the
// menu does not start, so no message is looked for.
struct NotPlayedCase {
  const char* name;
  void (*leave)();
  int status;
  std::string told;  // by the command check
  std::string menu;  // on the menu, when it starts
};

const NotPlayedCase NotPlayedCases[] = {
    {"StaleJournal", leaveStaleJournal, 0,
     "kornix-utility: VIDEOS.KXJ: the journal of a change already finished or undone through another name of its "
     "files was set aside as VIDEOS.KXJ.STALE; nothing was put back\n",
     " STALE JOURNAL SET ASIDE "},
    {"NoJournal", leaveNotes, 1,
     "kornix-utility check: VIDEOS.KXJ: the journal of an unfinished change was not played back: it is not a "
     "journal of kornix. Nothing was changed. Move it out of the way, then start again.\n",
     ""},
};

class NotPlayedBack : public ::testing::TestWithParam<NotPlayedCase> {};

TEST_P(NotPlayedBack, IsToldByTheCommandsAndTheMenu) {
  const NotPlayedCase& test = GetParam();
  // Each turn needs a new catalogue, since the first run may already have moved the journal away.
  for (const bool menu : {false, true}) {
    WorkingDirectory directory;
    storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
    test.leave();
    // Taken after the journal is left, unlike in the tests above: here the program must leave the
    // files as it finds them.
    const auto before = catalogueFiles(directory);
    if (menu) {
      const MenuRun run = runMenu("");
      EXPECT_EQ(run.status, test.status);
      EXPECT_TRUE(test.menu.empty() || run.shows(test.menu)) << run.row(23);
    } else {
      const CommandResult result = runUtilityCommand({"check"});
      EXPECT_EQ(result.status, test.status) << result.err;
      EXPECT_EQ(result.err, test.told);
    }
    EXPECT_EQ(catalogueFiles(directory), before);
    // A stale journal is moved aside and the run succeeds; a file that is no journal stays under
    // its name and the run fails.
    EXPECT_EQ(directory.exists("VIDEOS.KXJ"), test.status != 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Journals, NotPlayedBack, ::testing::ValuesIn(NotPlayedCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Another program holding the catalogue has its change under way: the journal is its own, and stays.
TEST(LeftoverChange, OfACatalogueAnotherProgramHoldsIsLeftToIt) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  leaveChangeCutOff();
  // The lock lasts as long as this object, so it must stay alive until the command has run.
  const auto other = platform::FileLock::take(directory.file("VIDEOS.DAT"));
  ASSERT_TRUE(other.has_value());

  const CommandResult result = runUtilityCommand({"check"});
  EXPECT_EQ(result.status, 1);
  // The text is checked only up to the name of the holder.
  EXPECT_NE(result.err.find("VIDEOS.DAT is in use by "), std::string::npos) << result.err;
  // Playing this journal back would undo a change the other program may still be making.
  EXPECT_TRUE(directory.exists("VIDEOS.KXJ"));
}

}  // namespace
}  // namespace kornix::testing
