#include "platform/drive_map.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/platform_error.h"
#include "text/blank_trim.h"
#include "text/cp437.h"

namespace kornix::platform {

namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isAsciiLetter(char c) { return upperAscii(c) >= 'A' && upperAscii(c) <= 'Z'; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

bool entryExists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// The first name in `directory`, in byte order, that equals `name` but for letter case.
std::optional<std::string> nameDifferingInCase(const std::string& directory, std::string_view name) {
  std::optional<std::string> best;
  std::error_code error;
  for (auto entry = std::filesystem::directory_iterator(directory.empty() ? "." : directory, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::string candidate = entry->path().filename().string();
    if (equalIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::move(candidate);
  }
  return best;
}

// The entry of `directory` that `name` stands for: the one of that name, else one that differs only in letter
// case; nothing when there is neither.
std::optional<std::string> existingEntry(const std::string& directory, std::string_view name) {
  if (entryExists(directory + std::string(name))) return std::string(name);
  return nameDifferingInCase(directory, name);
}

// Walks `relative` below `base` one component at a time, replacing each component that does not exist by one
// that differs only in letter case, where there is one. A component the program holds in code page 437 is looked
// up in its UTF-8 spelling, which a new file gets too; an existing file made under the raw bytes of the name (by an
// earlier program) is still found.
std::string matchLetterCase(const std::string& base, std::string_view relative, NameSpelling spelling) {
  std::string resolved = base;
  std::size_t start = 0;
  while (true) {
    std::size_t end = relative.find('/', start);
    std::string_view component = relative.substr(start, end == std::string_view::npos ? end : end - start);
    const std::string spelled = spelling == NameSpelling::CodePage437 ? text::cp437NameToUtf8(component)
                                                                       : std::string(component);
    std::string candidate = resolved + spelled;
    if (!component.empty() && component != "." && component != "..") {
      std::optional<std::string> match = existingEntry(resolved, spelled);
      if (!match && spelled != component) match = existingEntry(resolved, component);
      if (match) candidate = resolved + *match;
    }
    resolved = std::move(candidate);
    if (end == std::string_view::npos) return resolved;
    resolved += '/';
    start = end + 1;
  }
}

}  // namespace

void DriveMap::map(char drive, std::string directory) { drives_[upperAscii(drive)] = std::move(directory); }

std::string DriveMap::resolve(std::string_view dosName, NameSpelling spelling) const {
  std::string_view name = text::withoutTrailingBlanks(dosName);
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    throw PlatformError(errorcode::BadFileName, std::string(name), "not a usable file name");
  }

  std::string base;  // empty: the current directory
  const bool onDrive = name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0]);
  if (onDrive) {
    const char drive = upperAscii(name[0]);
    name.remove_prefix(2);
    if (auto mapped = drives_.find(drive); mapped != drives_.end()) {
      struct stat status {};
      const bool there = ::stat(mapped->second.c_str(), &status) == 0;
      if (!there || !S_ISDIR(status.st_mode)) {
        throw PlatformError::fromErrno(errorcode::DiskNotReady, there ? ENOTDIR : errno, "drive", mapped->second);
      }
      base = mapped->second + '/';
    } else if (drive != 'C') {
      const std::string letter(1, drive);
      throw PlatformError(errorcode::PathNotFound, std::string(dosName),
                          "no directory for drive " + letter + ": (--drive " + letter + "=DIR)");
    }
  }

  std::string path(name);
  std::ranges::replace(path, '\\', '/');
  if (onDrive) path.erase(0, path.find_first_not_of('/'));  // a drive's root is its directory
  if (path.empty()) throw PlatformError(errorcode::BadFileName, std::string(dosName), "no file name");
  if (path.front() == '/') return matchLetterCase("/", std::string_view(path).substr(1), spelling);
  return matchLetterCase(base, path, spelling);
}

}  // namespace kornix::platform
