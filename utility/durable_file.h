#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace kornix::utility {

// Makes a written file durable (fdatasync). Raises PlatformError.
void syncFile(const std::filesystem::path& file);
// Makes the entries of a directory durable (fsync), so that a rename in it survives a power cut.
void syncDirectory(const std::filesystem::path& directory);
// The directory a file lies in, "." for a bare name.
std::filesystem::path directoryOf(const std::filesystem::path& file);
// Renames `from` over `to`; durable once the directory is synced.
void renameInPlace(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames `from` over `to` and makes the rename durable.
void renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// The temporary name a file is written under before it is renamed into place.
std::filesystem::path temporaryNameFor(const std::filesystem::path& file);

// Writes a file the user names through `write`, as a shell's redirection to that name would, but whole or not
// at all where the file is a plain one (console/redirection_target.h): a device, a FIFO or a socket is written in place;
// a plain file, new or replaced (a symbolic link followed to the file it names), is written under its temporary
// name in its own directory (a stale one removed first, a link there never followed), made durable and renamed
// over it, keeping the replaced file's permissions. A failure (PlatformError, or the stream failing) removes the
// temporary file, leaves a plain file as it was, and raises PlatformError.
void writeFileDurably(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write);

}  // namespace kornix::utility
