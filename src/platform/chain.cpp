/*
 * Locates a program beside the running executable and turns the current process into it. On
 * success nothing after the exec runs; on failure the descriptors are put back to close on exec
 * before the error is raised.
 */
#include "platform/chain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/platform_error.h"

namespace kornix::platform {

std::string siblingExecutable(const std::string& name) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw PlatformError(errorcode::FileNotFound, name, "cannot find the running program: " + error.message());
  return (self.parent_path() / name).string();
}

void chainTo(const std::string& path, const std::vector<std::string>& arguments, std::span<const int> handedOn) {
  if (!path.starts_with('/'))
    throw PlatformError(errorcode::FileNotFound, path, "not started without an absolute path");
  // The pointers borrow from `path` and `arguments`, which outlive the call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Must come before execv, which closes every descriptor that still has FD_CLOEXEC set.
  for (const int fd : handedOn) ::fcntl(fd, F_SETFD, 0);
  ::execv(path.c_str(), argv.data());
  // Reached only when execv failed; errno is saved before fcntl can overwrite it.
  const int error = errno;
  for (const int fd : handedOn) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  throw PlatformError::fromErrno(errorcode::FileNotFound, error, "start", path);
}

}  // namespace kornix::platform
