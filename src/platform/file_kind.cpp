/*
 * Puts the type bits of a mode into words; a regular file would get the last text, so callers rule
 * it out first.
 */
#include "platform/file_kind.h"

#include <sys/stat.h>

namespace kornix::platform {

std::string fileKindName(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace kornix::platform
