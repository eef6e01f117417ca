#include "console/platform_error.h"

#include <cerrno>
#include <cstring>

namespace kornix::console {

int errorCodeFromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return errorcode::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return errorcode::PermissionDenied;
    case EIO:
    case EUCLEAN:
    case EBADMSG:
    case EMEDIUMTYPE:
    case EREMOTEIO:
      return errorcode::DiskMediaError;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOLINK:
      return errorcode::DiskNotReady;
    case ENOENT:
    case ENOTDIR:
      return errorcode::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EILSEQ:
    case EBADF:
      return errorcode::BadFileName;
    case EMFILE:
    case ENFILE:
      return errorcode::DeviceFault;
    // The labels listed with default only spell out known cases; an errno not named above, 0
    // included, also gives 75.
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
    case ENOLCK:
    case EEXIST:
    case EOVERFLOW:
    case ESPIPE:
    case EPIPE:
    case EOPNOTSUPP:
    case ENOMEM:
    case EFAULT:
    case EINTR:
    default:
      // A directory where a file is expected, a file in use or locked, a pipe or device that is no disk file,
      // and whatever else keeps the program from the file.
      return errorcode::PathFileAccess;
  }
}

void throwErrno(int error, const std::string& operation, const std::string& file) {
  throw PlatformError(errorCodeFromErrno(error), operation + " " + file + ": " + std::strerror(error), error);
}

}  // namespace kornix::console
