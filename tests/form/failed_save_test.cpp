#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "form/form_catalog.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;
namespace fs = std::filesystem;

constexpr const char* WriteProtected = "THE DISK IS WRITE PROTECTED.  Please remove write protection.";

// Permissions do not bind root, so a case of a write-protected file runs the program in a child process that
// gives up root first; the child's exit code says whether the screen showed the message.
void expectWriteProtectedScreen(const std::string& keys) {
  const auto runUnprivileged = [&keys] {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      std::_Exit(100);
    }
    const RunResult result = runKornix(keys);
    const bool shown = result.waitingText(8, 1, 61) == WriteProtected &&
                       result.waitingText(16, 1, 29) == "Push any key to start over...";
    std::_Exit(shown ? 0 : 101);
  };
  EXPECT_EXIT(runUnprivileged(), ::testing::ExitedWithCode(0), "") << keys;
}

// Files the child may only read; the settings file, which the start-up writes, and the directory stay open to
// it.
void protect(const WorkingDirectory& directory, std::initializer_list<const char*> names) {
  runKornix("");  // the settings file
  fs::permissions("KORNIX.KXF", fs::perms::all, fs::perm_options::add);
  fs::permissions(directory.path(), fs::perms::all, fs::perm_options::add);
  for (const fs::directory_entry& file : fs::directory_iterator(directory.path())) {
    fs::permissions(file.path(), fs::perms::all, fs::perm_options::add);
  }
  for (const char* name : names) {
    fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

TEST(FailedSave, ANewEntryThatCannotBeWrittenLeavesTheCatalogueAsItWas) {
  WorkingDirectory directory;
  writeControl(3, 0);
  RunResult result;
  {
    const FileSizeLimit limit(900);  // two DA2 records fit, the third does not
    result = runKornix("1One{F5}Two{F5}Three{F5}");
  }
  EXPECT_EQ(result.waitingText(1, 2, 18), "Your disk is full.");
  EXPECT_NE(result.waitingPicture(1, 25).find("Push any key to start over..."), std::string::npos);

  EXPECT_EQ(directory.read("VIDEOS.DAT").size(), 400u);
  EXPECT_EQ(directory.read("VIDEOS.DA2").size(), 680u) << "no part of the third record is left behind";
  const catalog::CatalogRecord second = readEntry(2);
  EXPECT_EQ(second.field(Field::Title), padded("Two"));
  EXPECT_EQ(second.nextEntry(), 2) << "the entry written last does not point to the entry that failed";
  EXPECT_EQ(readControl().lastEntry, 2);
}

// Every way the form writes to a write-protected catalogue ends in the program's own screen and changes
// nothing.
TEST(FailedSave, EveryWriteOfTheFormToAWriteProtectedCatalogueEndsInItsMessage) {
  WorkingDirectory directory;
  writeControl(3, 2, 2);
  writeEntry(3, 1, {{Field::Title, "ONE"}});
  writeEntry(3, 2, {{Field::Title, "TWO"}});
  protect(directory, {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.KXR"});
  const std::vector<std::uint8_t> before[] = {directory.read("VIDEOS.DAT"), directory.read("VIDEOS.DA2"),
                                              directory.read("VIDEOS.KXR")};

  for (const char* keys : {"1New{F5}", "1{Esc}", "1{F1}", "21{Enter}Changed{F5}", "22{Enter}{F4}"}) {
    expectWriteProtectedScreen(keys);
  }
  EXPECT_EQ(directory.read("VIDEOS.DAT"), before[0]);
  EXPECT_EQ(directory.read("VIDEOS.DA2"), before[1]);
  EXPECT_EQ(directory.read("VIDEOS.KXR"), before[2]);
}

// A save writes the DA2 and DA3 records before the DAT record; when a later one of them cannot be written,
// those written already are put back, so that the entry is not left half saved.
TEST(FailedSave, WhenOneFileOfTheEntryRefusesTheSaveTheOthersAreAsTheyWere) {
  WorkingDirectory directory;
  writeControl(5, 1, 1);
  writeEntry(5, 1, {{Field::Title, "ONE"}, {Field::Renamable2, "SECOND"}, {Field::Studio, "THIRD"}});
  const char* const files[] = {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.DA3"};
  for (const char* refusing : {"VIDEOS.DA3", "VIDEOS.DAT"}) {
    protect(directory, {refusing});
    std::vector<std::vector<std::uint8_t>> before;
    for (const char* file : files) before.push_back(directory.read(file));

    expectWriteProtectedScreen("21{Enter}CHANGED{PgDn}CHANGED{PgDn}CHANGED{F5}");
    expectWriteProtectedScreen("1NEW{PgDn}NEW{PgDn}NEW{F5}");
    for (std::size_t i = 0; i < std::size(files); ++i) {
      EXPECT_TRUE(directory.read(files[i]) == before[i]) << files[i] << " with " << refusing << " write-protected";
    }
  }
}

}  // namespace
}  // namespace kornix::testing
