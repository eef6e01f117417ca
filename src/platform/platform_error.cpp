/*
 * Turns failed system calls into exceptions that carry one of the program's error codes.
 * throwErrno() picks the code with errorCodeFromErrno() and lets fromErrno() add strerror's words
 * and the operation; a caller that needs another code, such as the printer, calls fromErrno()
 * itself. what() names the operation as well, while trouble() is put together from the file and
 * the reason.
 */
#include "platform/platform_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace kornix::platform {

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

// File and reason are copied into the delegated call, not moved, because the last argument reads
// them too and the order in which arguments are evaluated is not fixed.
PlatformError::PlatformError(int code, std::string file, std::string reason)
    : PlatformError(code, file, reason, 0, file.empty() ? reason : file + ": " + reason) {}

PlatformError::PlatformError(int code, std::string file, std::string reason, int systemError,
                             const std::string& what)
    : std::runtime_error(what),
      code_(code),
      file_(std::move(file)),
      reason_(std::move(reason)),
      systemError_(systemError) {}

PlatformError PlatformError::fromErrno(int code, int error, const std::string& operation, std::string file) {
  std::string reason = std::strerror(error);
  // Put together before the return line moves file and reason away: ENOSPC for A.DAT in the
  // operation "write" gives "write A.DAT: No space left on device".
  const std::string what = operation + " " + file + ": " + reason;
  return PlatformError(code, std::move(file), std::move(reason), error, what);
}

std::string PlatformError::trouble() const { return file_.empty() ? reason_ : file_ + ": " + reason_; }

// Works on a copy, so code, file, reason and errno stay as they were, and the advice does not show
// in what().
PlatformError PlatformError::withAdvice(std::string advice) const {
  PlatformError advised = *this;
  advised.advice_ = std::move(advice);
  return advised;
}

void throwErrno(int error, const std::string& operation, const std::string& file) {
  throw PlatformError::fromErrno(errorCodeFromErrno(error), error, operation, file);
}

}  // namespace kornix::platform
