#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace kornix::utility {



// Writes a file the user names through `write`, as a shell's redirection to that name would, but whole or not
// at all where the file is a plain one (console/redirection_target.h): a device, a FIFO or a socket is written in place;
// a plain file, new or replaced (a symbolic link followed to the file it names), is written under its temporary
// name in its own directory (a stale one removed first, a link there never followed), made durable and renamed
// over it, keeping the replaced file's permissions. A failure (PlatformError, or the stream failing) removes the
// temporary file, leaves a plain file as it was, and raises PlatformError.
void writeFileDurably(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write);

}  // namespace kornix::utility
