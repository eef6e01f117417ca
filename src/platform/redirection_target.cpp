#include "platform/redirection_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/named_file.h"
#include "platform/platform_error.h"

namespace kornix::platform {

namespace {

// As many links as the system itself follows in one name before it gives up with ELOOP.
constexpr int MostLinksFollowed = 40;

// The name with every symbolic link at its end followed: the file it leads to, which need not exist. With
// Links::OwnOnly, a link of another user's is refused.
std::filesystem::path followLinks(std::filesystem::path name, Links links) {
  for (int hops = 0; hops <= MostLinksFollowed; ++hops) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) {
      if (errno == ENOENT) return name;
      throwErrno(errno, "look up", name.string());
    }
    if (!S_ISLNK(status.st_mode)) return name;
    if (links == Links::OwnOnly) refuseLinkOfAnotherUser(status, name.string());
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length < 0) throwErrno(errno, "read the link", name.string());
    target.resize(static_cast<std::size_t>(length));
    const std::filesystem::path next(target);
    name = next.is_absolute() ? next : name.parent_path() / next;
  }
  throwErrno(ELOOP, "look up", name.string());
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

RedirectionTarget redirectionTarget(const std::filesystem::path& name, Links links) {
  RedirectionTarget target;
  struct stat named {};
  if (::stat(name.c_str(), &named) != 0) {
    if (errno != ENOENT) throwErrno(errno, "look up", name.string());
    target.kind = RedirectionTarget::Kind::NewFile;  // no file there, or a link to a file still to be made
    target.path = followLinks(name, links);
    return target;
  }
  if (S_ISREG(named.st_mode)) {
    target.path = followLinks(name, links);
    struct stat found {};
    // A name the system resolves in a way links do not spell (as /dev/stdout through /proc) is written in place.
    if (::lstat(target.path.c_str(), &found) == 0 && sameFile(found, named)) {
      if (links == Links::OwnOnly && named.st_uid != ::geteuid()) {
        throw PlatformError(errorcode::PathFileAccess, target.path.string(),
                            "a file of another user's (uid " + std::to_string(named.st_uid) + "): not replaced");
      }
      target.kind = RedirectionTarget::Kind::ReplaceFile;
      target.mode = named.st_mode & 07777;
      target.owner = named.st_uid;
      target.group = named.st_gid;
      return target;
    }
  }
  target.kind = RedirectionTarget::Kind::InPlace;
  target.path = name;
  return target;
}

}  // namespace kornix::platform
