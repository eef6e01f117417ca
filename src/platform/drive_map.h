#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kornix::platform {

// How a name's characters above 127 are held: in code page 437, as the program keeps names typed on its screens
// and stored in its files, or already as this system spells them (a name from the command line).
enum class NameSpelling { CodePage437, System };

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
  // a mapping, 71 when the drive's directory is missing. Characters above 127 of a code page 437 name reach this
  // system in UTF-8; a file that exists under the name's raw bytes is found too.
  std::string resolve(std::string_view dosName, NameSpelling spelling = NameSpelling::CodePage437) const;

 private:
  std::map<char, std::string> drives_;  // upper-case letter to directory
};

}  // namespace kornix::platform
