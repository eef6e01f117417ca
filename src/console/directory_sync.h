#pragma once

#include <string>

namespace kornix::console {

// Makes the entries of a directory durable (fsync), so that a name created, renamed or removed in it survives a
// power cut. A file system that cannot flush a directory (EINVAL) is taken as flushed. Raises PlatformError.
void syncDirectory(const std::string& directory);

}  // namespace kornix::console
