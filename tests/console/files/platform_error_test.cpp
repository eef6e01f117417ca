/*
 * Checks how errno values become the program's error codes: chosen pairs one by one, then a sweep
 * that allows only listed codes, and last the exception that carries such a code with its message.
 */
#include "console/platform_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace kornix::console {
namespace {

struct ErrnoCase {
  int error;
  int code;
};

class ErrnoToErrorCode : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoToErrorCode, GivesTheCodeTheErrorHandlerTellsApart) {
  EXPECT_EQ(errorCodeFromErrno(GetParam().error), GetParam().code);
}

// The expected codes are plain numbers, so they do not follow a change of the errorcode constants.
// Several errno values share a code: ENOSPC, EDQUOT and EFBIG all give 61.
INSTANTIATE_TEST_SUITE_P(
    Errno, ErrnoToErrorCode,
    ::testing::Values(ErrnoCase{ENOSPC, 61}, ErrnoCase{EDQUOT, 61}, ErrnoCase{EROFS, 70}, ErrnoCase{EACCES, 70},
                      ErrnoCase{EPERM, 70}, ErrnoCase{EIO, 72}, ErrnoCase{ENOENT, 76}, ErrnoCase{ENOTDIR, 76},
                      ErrnoCase{ENAMETOOLONG, 64}, ErrnoCase{EINVAL, 64}, ErrnoCase{ELOOP, 64},
                      ErrnoCase{EBADF, 64}, ErrnoCase{EISDIR, 75}, ErrnoCase{ETXTBSY, 75}, ErrnoCase{EBUSY, 75},
                      ErrnoCase{EFBIG, 61}, ErrnoCase{ENXIO, 71}, ErrnoCase{ESTALE, 71},
                      ErrnoCase{EMFILE, 25}, ErrnoCase{ENFILE, 25}, ErrnoCase{ENOMEM, 75}));

// The user only ever sees the codes the error handler tells apart, whatever the system answers.
TEST(ErrnoToErrorCodeForEveryErrno, IsACodeOfTheProgramsList) {
  const std::set<int> listed = {errorcode::DeviceFault,      errorcode::DiskFull,      errorcode::BadFileName,
                                errorcode::PermissionDenied, errorcode::DiskNotReady,  errorcode::DiskMediaError,
                                errorcode::PathFileAccess,   errorcode::PathNotFound};
  // The range goes past the errno values Linux defines, so numbers without a meaning must end in a
  // listed code too.
  for (int error = 1; error < 256; ++error) {
    EXPECT_TRUE(listed.contains(errorCodeFromErrno(error))) << "errno " << error << " gives "
                                                             << errorCodeFromErrno(error);
  }
}

TEST(ThrowErrno, RaisesTheCodeAndNamesOperationAndFile) {
  try {
    throwErrno(ENOSPC, "write", "FILMS.DAT");
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.code(), errorcode::DiskFull);
    EXPECT_NE(std::string(error.what()).find("write FILMS.DAT"), std::string::npos) << error.what();
    // Returning from the handler is the way to pass; the failure after the block is reached only
    // when throwErrno comes back without raising.
    return;
  }
  ADD_FAILURE() << "nothing raised";
}

}  // namespace
}  // namespace kornix::console
