#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kornix::platform {

// Opens a file the program reaches by a name it did not make itself (a catalogue's file, the settings file):
// the name's last component is opened relative to its directory (openat2 with RESOLVE_BENEATH where the kernel
// has it, openat otherwise), without waiting on a FIFO (O_NONBLOCK, cleared once open) and O_CLOEXEC.
// A symbolic link is followed only when the user who runs the program owns it, as fs.protected_symlinks allows
// in a directory that others may write; a link of someone else's is refused, never followed. What is opened
// must be a regular file: a FIFO, a device or a socket is refused by name, before anything is read or written.
// `flags` are those of open(2) (O_RDONLY or O_RDWR, with O_CREAT to create a missing file). A refusal raises
// PlatformError 75 naming the file and what it is; a failing system call returns -1 with errno set, as open(2).
int openNamedFile(const std::string& path, int flags, mode_t mode = 0666);

// The same refusals without opening, for a file that a library of its own opens (the indexes): PlatformError 75
// for a link of another user's, or for a FIFO, device or socket at `path` or where the user's own link leads.
void refuseUnsafeNamedFile(const std::string& path);

// PlatformError 75 for a symbolic link (`link` its lstat) that belongs to another user: it is not followed.
void refuseLinkOfAnotherUser(const struct stat& link, const std::string& path);

// What a file of fixed-length records must look like before the program writes to it: a size of whole records
// of its length, and no more than `largestSize` bytes. A file of another size (a link the user owns that leads
// to something else, a file from an unpacked archive) is read, never written. A kind without a name takes any size.
struct RecordFileKind {
  const char* name = nullptr;  // as a message names it: "data file", "control file"
  std::uint64_t largestSize = UINT64_MAX;
};

// Why a file of `size` bytes is no file of `kind` with records of `recordLength` bytes; nothing when it may be.
std::optional<std::string> unlikeItsKind(std::uint64_t size, std::size_t recordLength, const RecordFileKind& kind);

}  // namespace kornix::platform
