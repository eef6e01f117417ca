/*
 * Gives temporary directories various modes and owners and checks the warning text othersMayWrite
 * returns, or that it returns none.
 */
#include "platform/directory_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/file_bytes.h"

namespace kornix::platform {
namespace {

using testing::TemporaryDirectory;

TEST(DirectoryTrust, WarnsWhereOthersMayAddOrReplaceFiles) {
  struct Case {
    mode_t mode;
    uid_t owner;  // as root; otherwise the user's own
    gid_t group;
    const char* warning;  // nullptr: none
  };
  const bool root = ::geteuid() == 0;
  for (const Case& c : {Case{0700, 0, 0, nullptr}, Case{0755, 0, 0, nullptr},
                        Case{0777, 0, 0, "everyone may write it (mode 0777)"},
                        Case{01777, 0, 0, "everyone may write it (mode 1777)"},
                        Case{0770, 0, 65534, "its group may write it (mode 0770)"},
                        Case{0700, 64101, 64101, "it belongs to another user (uid 64101)"}}) {
    // Giving a directory to another user or group needs root, so without it only the cases with
    // owner and group 0 run, on a directory that stays the user's own.
    if (!root && (c.owner != 0 || c.group != 0)) continue;
    TemporaryDirectory directory;
    if (root) {
      ASSERT_EQ(::chown(directory.path().c_str(), c.owner, c.group), 0);
    }
    // chmod sets the mode exactly, whatever the umask is. The sticky bit in 01777 does not spare a
    // directory the warning.
    ASSERT_EQ(::chmod(directory.path().c_str(), c.mode), 0);
    const std::optional<std::string> warning = othersMayWrite(directory.path().string());
    EXPECT_EQ(warning.value_or("none"), c.warning ? c.warning : "none") << std::oct << c.mode;
  }
}

}  // namespace
}  // namespace kornix::platform
