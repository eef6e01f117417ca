#pragma once

#include <stdexcept>
#include <string>

namespace kornix::console {

// The error codes of failing file, disk, screen and printer operations, as the error handler tells them apart.
namespace errorcode {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int DeviceFault = 25;
inline constexpr int OutOfPaper = 27;
inline constexpr int FileNotFound = 53;
inline constexpr int DiskFull = 61;
inline constexpr int BadRecordNumber = 63;
inline constexpr int BadFileName = 64;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int DiskMediaError = 72;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
}  // namespace errorcode

// A failing platform operation. Raised by the console layer only, caught by the one error handler.
class PlatformError : public std::runtime_error {
 public:
  PlatformError(int code, const std::string& what, int systemError = 0)
      : std::runtime_error(what), code_(code), systemError_(systemError) {}
  int code() const { return code_; }
  // The errno of the failed system call, 0 when the failure is none.
  int systemError() const { return systemError_; }

 private:
  int code_;
  int systemError_;
};

// The error code of the program's list nearest to a failed system call's errno, so the user only ever sees
// those codes: no space or file too large 61; read-only file system and permission 70; I/O and media errors 72;
// a device or network file system that does not answer 71; no such file or directory (a file is created when
// missing, so it is the directory that is missing) and not a directory 76; a name too long, invalid or
// looping through symbolic links, and a file number that is not open 64; too many open files 25, whose screen
// names the limit on open files; a directory where a file is expected, a file in use or locked, and every other
// error 75.
int errorCodeFromErrno(int error);

// Throws the PlatformError for errno `error`, naming the operation and the file.
[[noreturn]] void throwErrno(int error, const std::string& operation, const std::string& file);

}  // namespace kornix::console
