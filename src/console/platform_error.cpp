#include "console/platform_error.h"

#include <cerrno>
#include <cstring>

namespace kornix::console {

int errorCodeFromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return errorcode::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return errorcode::PermissionDenied;
    case EIO:
      return errorcode::DiskMediaError;
    case ENOENT:
    case ENOTDIR:
      return errorcode::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
      return errorcode::BadFileName;
    case EISDIR:
      return errorcode::PathFileAccess;
    default:
      return 1000 + error;
  }
}

void throwErrno(int error, const std::string& operation, const std::string& file) {
  throw PlatformError(errorCodeFromErrno(error), operation + " " + file + ": " + std::strerror(error));
}

}  // namespace kornix::console
