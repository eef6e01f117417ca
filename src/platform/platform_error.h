#pragma once

// The platform: system calls with their retries and their errors (PlatformError, with the program's error
// codes), files opened by name beneath their directory, record, text, staged and spill files, locks, directory
// flushes, the drive map, piped programs and the printer, tasks run side by side. May use: text.

#include <stdexcept>
#include <string>
#include <utility>

namespace kornix::platform {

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

// A failing platform operation. Raised by the console layer only, caught by the one error handler. It names the
// file or device it concerns as the program names it, and why: the system's reason in its words (strerror) when
// a system call failed, the program's own words when the program found the fault itself.
class PlatformError : public std::runtime_error {
 public:
  // A fault the program finds itself (no system error). `file` may be empty when no file is concerned.
  PlatformError(int code, std::string file, std::string reason);
  // A system call on `file` that failed with errno `error`, given the code of the program's list.
  static PlatformError fromErrno(int code, int error, const std::string& operation, std::string file);

  int code() const { return code_; }
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  // The errno of the failed call, 0 when the program found the fault itself.
  int systemError() const { return systemError_; }
  // "FILE: reason", or the reason alone when no file is concerned: what failed, as an error screen names it.
  std::string trouble() const;

  // How the user can put it right, where the raiser knows more than the code tells (the printer names where
  // its jobs go); empty otherwise.
  const std::string& advice() const { return advice_; }
  PlatformError withAdvice(std::string advice) const;

 private:
  PlatformError(int code, std::string file, std::string reason, int systemError, const std::string& what);

  int code_;
  std::string file_;
  std::string reason_;
  int systemError_;
  std::string advice_;
};

// The error code of the program's list nearest to a failed system call's errno, so the user only ever sees
// those codes: no space or file too large 61; read-only file system and permission 70; I/O and media errors 72;
// a device or network file system that does not answer 71; no such file or directory (a file is created when
// missing, so it is the directory that is missing) and not a directory 76; a name too long, invalid or
// looping through symbolic links, and a file number that is not open 64; too many open files 25, whose screen
// names the limit on open files; a directory where a file is expected, a file in use or locked, and every other
// error 75.
int errorCodeFromErrno(int error);

// Throws the PlatformError for errno `error` with the code for it, naming the operation and the file.
[[noreturn]] void throwErrno(int error, const std::string& operation, const std::string& file);

}  // namespace kornix::platform
