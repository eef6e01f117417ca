#pragma once

#include <string>

namespace kornix::platform {

// Makes the entries of a directory durable (fsync), so that a name created, renamed or removed in it survives a
// power cut. A file system that cannot flush a directory (EINVAL) is taken as flushed. Raises PlatformError.
void syncDirectory(const std::string& directory);
// The directory a file lies in, "." for a bare name.
std::string directoryOf(const std::string& path);
// Makes a written file durable (fdatasync), opening it by name. Raises PlatformError.
void syncFile(const std::string& file);

}  // namespace kornix::platform
