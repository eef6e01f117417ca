#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kornix::console {

// Turns a file name as the program has it (as typed by a user of a DOS system, or as stored in the catalogue's
// files) into a path of this system.
class DriveMap {
 public:
  // Drive letter (either case) to directory, from the command line (--drive B=DIR).
  void map(char drive, std::string directory);

  // Trailing blanks are dropped; a leading drive letter and colon names the drive's directory (C: without a
  // mapping is the current directory); a backslash is a directory separator; when no file of exactly that name
  // exists but one whose name differs only in letter case does, that file is meant (the first in name order).
  // Fails with PlatformError 64 for an empty name or one holding a character of code 0, 76 for a drive without
  // a mapping, 71 when the drive's directory is missing.
  std::string resolve(std::string_view dosName) const;

 private:
  std::map<char, std::string> drives_;  // upper-case letter to directory
};

}  // namespace kornix::console
