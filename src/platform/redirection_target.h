#pragma once

#include <sys/types.h>

#include <filesystem>

namespace kornix::platform {

// Where writing to a file the user names goes, as a shell's redirection (`> NAME`) would take it: a device, a
// FIFO or a socket is written in place; a symbolic link is followed to the file it names, which is then created
// or replaced.
struct RedirectionTarget {
  enum class Kind {
    InPlace,      // opened and written as it is (a device, a FIFO; a directory, which refuses to be written)
    NewFile,      // no file there yet: created
    ReplaceFile,  // a regular file: replaced whole, keeping its permissions and, where allowed, its owner
  };
  Kind kind = Kind::NewFile;
  std::filesystem::path path;  // InPlace: the name as given; otherwise the file itself, every link followed
  mode_t mode = 0;  // ReplaceFile: the file's permissions
  uid_t owner = 0;
  gid_t group = 0;
};

// Which links are followed: every one, as a shell follows them, or only those of the user who runs the program
// (a file a catalogue brings, where a link of someone else's is refused, and so is a regular file of someone
// else's to replace).
enum class Links { Any, OwnOnly };

// Raises PlatformError when the name cannot be looked up (a loop of links, a directory that may not be read),
// and 75 for what Links::OwnOnly refuses.
RedirectionTarget redirectionTarget(const std::filesystem::path& name, Links links = Links::Any);

}  // namespace kornix::platform
