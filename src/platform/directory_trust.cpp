/*
 * Judges from owner, mode bits and group whether users other than the current one and root may
 * change a directory, and words the finding as a warning for a catalogue.
 */
#include "platform/directory_trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace kornix::platform {

namespace {

// A group of the user's alone: the user's primary group, named as the user, with no other members.
bool isPrivateGroupOf(gid_t group, uid_t user) {
  const passwd* account = ::getpwuid(user);
  if (account == nullptr || account->pw_gid != group) return false;
  // Copied because the library may reuse the storage behind `account` on a later lookup.
  const std::string userName = account->pw_name;
  const ::group* entry = ::getgrgid(group);
  return entry != nullptr && userName == entry->gr_name && (entry->gr_mem == nullptr || entry->gr_mem[0] == nullptr);
}

std::string octal(mode_t mode) {
  // The mask leaves at most four octal digits, so the text and its end fit.
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::optional<std::string> othersMayWrite(const std::string& directory) {
  struct stat status {};
  // stat follows a symbolic link, so the directory it leads to is judged.
  if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  const uid_t user = ::geteuid();
  if (status.st_uid != user && status.st_uid != 0) {
    return "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  }
  // Tested before the group, so mode 0777 is reported as open to everyone.
  if ((status.st_mode & S_IWOTH) != 0) return "everyone may write it (mode " + octal(status.st_mode) + ")";
  if ((status.st_mode & S_IWGRP) != 0 && !isPrivateGroupOf(status.st_gid, user)) {
    return "its group may write it (mode " + octal(status.st_mode) + ")";
  }
  return std::nullopt;
}

std::string catalogueDirectoryWarning(const std::string& dataFilePath) {
  const std::size_t slash = dataFilePath.find_last_of('/');
  // "/a/x" gives "/a", "/x" gives "/" rather than an empty name, and "x" gives ".".
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : dataFilePath.substr(0, slash);
  const std::optional<std::string> why = othersMayWrite(directory);
  return why ? "WARNING: catalogue directory unsafe, " + *why : "";
}

}  // namespace kornix::platform
