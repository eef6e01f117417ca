/*
 * Translates errno values into statuses; several may share one, as EROFS and EACCES both answer 5.
 */
#include "ndx/index_fault.h"

#include <cerrno>

#include "ndx/index_engine.h"

namespace kornix::ndx {

int statusFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return status::FileNotFound;
    case ENOTDIR:
      return status::PathNotFound;
    case EMFILE:
    case ENFILE:
      return status::TooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
      return status::AccessDenied;
    case ENOMEM:
      return status::NoMemory;
    default:
      // Passed through, so a full disk is answered as ENOSPC itself.
      return error;
  }
}

void throwErrno(int error) { throw IndexFault{statusFromErrno(error)}; }

}  // namespace kornix::ndx
