#include <gtest/gtest.h>

#include "utility_catalog.h"

namespace kornix::testing {
namespace {

// A catalogue on another drive: its journal lies beside it and may name only the files there, while the
// settings file lies in the current directory; the switch, one record rewritten in place, is still made.
TEST(JournalledChange, SettingsOfACatalogueOnAnotherDriveAreChangedBesideItsJournal) {
  WorkingDirectory directory;
  TemporaryDirectory drive;
  directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT", 1));
  drive.write("FILMS.DAT", {});
  const CommandResult result = runUtilityCommand({"--drive", "B=" + drive.path().string(), "index", "off"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "The indexes are off.\n");
  EXPECT_EQ(recordInteger(directory.read("KORNIX.KXF"), 22, 2, 0), 0);
  EXPECT_FALSE(drive.exists("FILMS.KXJ"));
  EXPECT_FALSE(directory.exists("FILMS.KXJ"));
}

}  // namespace
}  // namespace kornix::testing
