#include "console/platform_error.h"

#include <gtest/gtest.h>

#include <cerrno>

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

INSTANTIATE_TEST_SUITE_P(
    Errno, ErrnoToErrorCode,
    ::testing::Values(ErrnoCase{ENOSPC, 61}, ErrnoCase{EDQUOT, 61}, ErrnoCase{EROFS, 70}, ErrnoCase{EACCES, 70},
                      ErrnoCase{EPERM, 70}, ErrnoCase{EIO, 72}, ErrnoCase{ENOENT, 76}, ErrnoCase{ENOTDIR, 76},
                      ErrnoCase{ENAMETOOLONG, 64}, ErrnoCase{EINVAL, 64}, ErrnoCase{EISDIR, 75},
                      ErrnoCase{EMFILE, 1000 + EMFILE}, ErrnoCase{EBADF, 1000 + EBADF}));

TEST(ThrowErrno, RaisesTheCodeAndNamesOperationAndFile) {
  try {
    throwErrno(ENOSPC, "write", "FILMS.DAT");
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.code(), errorcode::DiskFull);
    EXPECT_NE(std::string(error.what()).find("write FILMS.DAT"), std::string::npos) << error.what();
    return;
  }
  ADD_FAILURE() << "nothing raised";
}

}  // namespace
}  // namespace kornix::console
