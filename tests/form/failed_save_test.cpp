#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "form/form_catalog.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;
namespace fs = std::filesystem;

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
// nothing. Permissions do not bind root, so each case runs in a child process that gives up root first.
TEST(FailedSave, EveryWriteOfTheFormToAWriteProtectedCatalogueEndsInItsMessage) {
  WorkingDirectory directory;
  writeControl(3, 2, 2);
  writeEntry(3, 1, {{Field::Title, "ONE"}});
  writeEntry(3, 2, {{Field::Title, "TWO"}});
  runKornix("");  // the settings file, which the start-up writes and so stays writable
  for (const char* name : {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.KXR"}) {
    fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions("KORNIX.KXF", fs::perms::all, fs::perm_options::add);
  fs::permissions(directory.path(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  const std::vector<std::uint8_t> before[] = {directory.read("VIDEOS.DAT"), directory.read("VIDEOS.DA2"),
                                              directory.read("VIDEOS.KXR")};

  const auto runUnprivileged = [](const std::string& keys) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      std::_Exit(100);
    }
    const RunResult result = runKornix(keys);
    const bool shown = result.waitingText(8, 1, 61) ==
                           "THE DISK IS WRITE PROTECTED.  Please remove write protection." &&
                       result.waitingText(16, 1, 29) == "Push any key to start over...";
    std::_Exit(shown ? 0 : 101);
  };
  for (const char* keys : {"1New{F5}", "1{Esc}", "1{F1}", "21{Enter}Changed{F5}", "22{Enter}{F4}"}) {
    EXPECT_EXIT(runUnprivileged(keys), ::testing::ExitedWithCode(0), "") << keys;
  }
  EXPECT_EQ(directory.read("VIDEOS.DAT"), before[0]);
  EXPECT_EQ(directory.read("VIDEOS.DA2"), before[1]);
  EXPECT_EQ(directory.read("VIDEOS.KXR"), before[2]);
}

}  // namespace
}  // namespace kornix::testing
