/*
 * Follows a failure from the system's errno to the PlatformError a caller catches. First
 * errorCodeFromErrno is checked, value by value and then over a whole range, for the code it
 * gives. Then throwErrno and the error's own constructor are checked for the texts they build.
 * Last, several file services are made to fail on a missing directory, to show that file name,
 * errno and message survive the way through each of them.
 */
#include "platform/platform_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "platform/drive_map.h"
#include "platform/file_lock.h"
#include "platform/printer.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "support/file_bytes.h"

namespace kornix::platform {
namespace {

struct ErrnoCase {
  int error;
  int code;
};

class ErrnoToErrorCode : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoToErrorCode, GivesTheCodeTheErrorHandlerTellsApart) {
  EXPECT_EQ(errorCodeFromErrno(GetParam().error), GetParam().code);
}

// Several errno values share one code: ENOSPC, EDQUOT and EFBIG all give 61. ENOENT gives 76, the
// same as ENOTDIR, so the bare errno does not tell a missing file from a missing directory.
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
  // FileNotFound is not in this set, so errorCodeFromErrno may not return it for any value tried
  // below.
  const std::set<int> listed = {errorcode::DeviceFault,      errorcode::DiskFull,      errorcode::BadFileName,
                                errorcode::PermissionDenied, errorcode::DiskNotReady,  errorcode::DiskMediaError,
                                errorcode::PathFileAccess,   errorcode::PathNotFound};
  // The range takes in numbers that Linux assigns to no error, so whatever code is given for an
  // unknown errno must be in the set as well.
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
    // Leaves the test on success; only a throwErrno that came back without raising reaches the
    // failure below.
    return;
  }
  ADD_FAILURE() << "nothing raised";
}

TEST(PlatformErrorOfTheProgramsOwn, NamesTheFileAndTheReasonWithoutASystemError) {
  const PlatformError error(errorcode::PathNotFound, "B:FILMS.DAT", "no directory for drive B:");
  // File and reason are joined by a colon and a blank. With an empty file name, as two lines
  // below, the reason stands alone without a leading colon.
  EXPECT_EQ(error.trouble(), "B:FILMS.DAT: no directory for drive B:");
  EXPECT_EQ(error.systemError(), 0);
  EXPECT_EQ(PlatformError(errorcode::IllegalFunctionCall, "", "no such page").trouble(), "no such page");
}

// Every file service raises its failures naming the file as the program named it and carrying the system's
// error, for the error screens to show.
struct RaiserCase {
  const char* name;
  // Gets the missing path and must let the PlatformError escape, since the test reads its fields.
  std::function<void(const std::string& missing)> fail;  // fails on a file in a directory that is not there
  int systemError;
};

class FileServiceFailure : public ::testing::TestWithParam<RaiserCase> {};

TEST_P(FileServiceFailure, NamesTheFileAndCarriesTheSystemError) {
  testing::TemporaryDirectory directory;
  // The folder gone is never created, so even a service that creates missing files fails here,
  // with ENOENT.
  const std::string missing = directory.file("gone/FILMS.DAT");
  try {
    GetParam().fail(missing);
    ADD_FAILURE() << "nothing raised";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.file(), missing);
    EXPECT_EQ(error.systemError(), GetParam().systemError);
    // For a failure of the system, the reason part of the text is exactly what strerror says for
    // the errno.
    EXPECT_EQ(error.trouble(), missing + ": " + std::strerror(GetParam().systemError));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Services, FileServiceFailure,
    ::testing::Values(RaiserCase{"RecordFile", [](const std::string& path) { RecordFile::open(path, 200); }, ENOENT},
                      RaiserCase{"TextFile", [](const std::string& path) { TextFile::create(path); }, ENOENT},
                      RaiserCase{"FileLock", [](const std::string& path) { FileLock::take(path); }, ENOENT},
                      RaiserCase{"Printer",
                                 [](const std::string& path) {
                                   // The body both makes the printer and writes a line, so the
                                   // case holds whether the path is opened at once or at the first
                                   // line.
                                   Printer printer(path);
                                   printer.writeLine("PAGE");
                                 },
                                 ENOENT},
                      RaiserCase{"MappedDriveGone",
                                 [](const std::string& path) {
                                   // Here the missing path serves as the directory of drive B. The
                                   // error must name that path, not B:FILMS.DAT, and carry ENOENT,
                                   // unlike a drive with no mapping, where there is no system
                                   // error to carry.
                                   DriveMap drives;
                                   drives.map('B', path);
                                   drives.resolve("B:FILMS.DAT");
                                 },
                                 ENOENT}),
    [](const ::testing::TestParamInfo<RaiserCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kornix::platform
