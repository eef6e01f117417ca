#pragma once

namespace kornix::ndx {

// Thrown inside the engine when an operation cannot go on (damaged page, failed read or write); the public
// operations catch it and answer its status.
struct IndexFault {
  int status;
};

// The status for a failed system call: 2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 126 no memory, any other errno as itself.
int statusFromErrno(int error);

[[noreturn]] void throwErrno(int error);

}  // namespace kornix::ndx
