#pragma once

#include <optional>
#include <string>

namespace kornix::platform {

// Why files in `directory` ("it belongs to another user (uid 1001)", "everyone may write it (mode 1777)") could
// be put there or replaced by other users, as tmux and OpenSSH warn of for theirs:
// it belongs to another user (not root), everyone may write it (sticky or not: others may still add files and
// links of their own), or a group may write it that is not the user's own private group. Nothing when only the
// user (and root) may change what it holds, or when it cannot be looked at.
std::optional<std::string> othersMayWrite(const std::string& directory);

// The warning for a catalogue whose data file is at `dataFilePath`, when others may write its directory:
// "WARNING: catalogue directory unsafe, everyone may write it (mode 1777)"; empty otherwise.
std::string catalogueDirectoryWarning(const std::string& dataFilePath);

}  // namespace kornix::platform
