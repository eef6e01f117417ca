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
  PlatformError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The error code for a failed system call's errno: no space 61; read-only file system and permission 70;
// I/O error 72; no such file or directory (a file is created when missing, so it is the directory that is
// missing), not a directory 76; name too long or invalid 64; a directory where a file is expected 75; anything
// else 1000 + errno, which the handler reports as any other code.
int errorCodeFromErrno(int error);

// Throws the PlatformError for errno `error`, naming the operation and the file.
[[noreturn]] void throwErrno(int error, const std::string& operation, const std::string& file);

}  // namespace kornix::console
