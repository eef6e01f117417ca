/*
 * Words a platform error for the user. One shared test decides whether a message takes the error's
 * own reason and file, or the text for its code and the caller's file name, so the two halves fit
 * together.
 */
#include "platform/explained_failure.h"

#include <cstring>

namespace kornix::platform {


std::string platformFailureText(int code) {
  namespace errorcode = errorcode;
  switch (code) {
    case errorcode::IllegalFunctionCall: return "the name has no \".\" in its first 14 characters";
    case errorcode::FileNotFound: return "the file is not there";
    case errorcode::DiskFull: return "the disk is full";
    case errorcode::BadRecordNumber: return "a record number outside the file";
    case errorcode::BadFileName: return "not a usable file name";
    case errorcode::PermissionDenied: return "permission denied (the file or the disk is write-protected)";
    case errorcode::DiskNotReady: return "the drive's directory is not there";
    case errorcode::DiskMediaError: return "the disk reports a media error";
    case errorcode::PathFileAccess: return "it is a directory, not a file";
    case errorcode::PathNotFound: return "the directory or drive does not exist";
    default: break;
  }
  // Codes above 1000 carry an errno on top of 1000: 1005 gives the system's text for errno 5,
  // while 1000 itself is shown as a number.
  if (code > 1000) return std::strerror(code - 1000);
  return "error code " + std::to_string(code);
}

namespace {

// A system error beside either code means a call failed, and the general text for the code is used
// instead.
bool refusedByTheProgram(const PlatformError& error) {
  namespace errorcode = errorcode;
  return error.systemError() == 0 &&
         (error.code() == errorcode::PathFileAccess || error.code() == errorcode::BadFileName);
}

}  // namespace

std::string platformErrorText(const PlatformError& error) {
  return refusedByTheProgram(error) ? error.reason() : platformFailureText(error.code());
}

std::string platformErrorFile(const PlatformError& error, const std::string& name) {
  return refusedByTheProgram(error) && !error.file().empty() ? error.file() : name;
}

}  // namespace kornix::platform
