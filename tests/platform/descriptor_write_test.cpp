/*
 * Drives writeAll and pwriteAll into real descriptors, both ones that take every byte and ones
 * that fail at a known point. The result is 0 or the errno, and the optional last argument
 * receives the bytes that went out before the failure. pwriteAllOrRaise turns the same failure
 * into a PlatformError that names the file it was given.
 */
#include "platform/descriptor_write.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform_error.h"
#include "support/file_bytes.h"

namespace kornix::platform {
namespace {

using testing::fileBytes;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

struct Pipe {
  int ends[2] = {-1, -1};
  // O_NONBLOCK makes a write to a full pipe fail with EAGAIN; without it the write would wait for
  // a reader that never comes.
  Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
  // Leaving -1 behind keeps the destructor from closing the same number again, which might by then
  // belong to another file.
  void closeReader() { ::close(std::exchange(ends[0], -1)); }
};

// A write that fails tells its errno and the bytes that went before it.
TEST(WriteAll, TellsTheFailureAndTheBytesWrittenBeforeIt) {
  struct sigaction ignore {};
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process before
  // EPIPE can be seen. The earlier handling is put back at the end of the test.
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGPIPE, &ignore, &before);

  Pipe withoutReader;
  withoutReader.closeReader();
  Pipe full;
  // The expected count comes from the pipe itself. With a capacity of 65536, the case below offers
  // 65636 bytes, of which 65536 go in before EAGAIN.
  const int capacity = ::fcntl(full.ends[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const int deviceFull = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(deviceFull, 0);

  const struct {
    const char* what;
    int descriptor;
    std::size_t size;
    int error;
    std::size_t written;
  } cases[] = {
      {"a disk that is full", deviceFull, 10, ENOSPC, 0},
      {"a pipe without a reader", withoutReader.ends[1], 10, EPIPE, 0},
      {"a pipe that fills", full.ends[1], static_cast<std::size_t>(capacity) + 100, EAGAIN,
       static_cast<std::size_t>(capacity)},
      {"nothing to write", deviceFull, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string bytes(c.size, 'x');
    // No case expects 99, so a count of 0 shows that writeAll set it, even when there was nothing
    // to write.
    std::size_t written = 99;
    EXPECT_EQ(writeAll(c.descriptor, bytes, written), c.error) << c.what;
    EXPECT_EQ(written, c.written) << c.what;
  }
  ::close(deviceFull);
  ::sigaction(SIGPIPE, &before, nullptr);
}

TEST(WriteAll, WritesEveryByteOfMoreThanAPipeHoldsAtOnce) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  // More than three pipefuls on a blocking pipe force the writer to wait for room several times.
  // The reader therefore has to run in its own thread, or writeAll would never return.
  const std::string bytes(3 * ::fcntl(ends[1], F_GETPIPE_SZ) + 7, 'k');
  std::string got;
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  });
  EXPECT_EQ(writeAll(ends[1], bytes), 0);
  ::close(ends[1]);
  // The reader's loop ends only when read returns 0, which needs the write end closed first;
  // joining before that would hang.
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(got, bytes);
}

TEST(PwriteAll, WritesAtTheOffsetAndLeavesTheDescriptorsOwnOffset) {
  TemporaryDirectory directory;
  const std::string path = directory.file("RECORDS.DAT");
  writeFileBytes(path, "0123456789");
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 2, SEEK_SET), 2);
  const std::vector<std::uint8_t> bytes{'A', 'B', 'C'};
  EXPECT_EQ(pwriteAll(fd, bytes, 12), 0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 2);
  pwriteAllOrRaise(fd, bytes, 4, path);
  ::close(fd);
  // The write at 12 goes past the ten bytes present, so bytes 10 and 11 read as zero; the one at 4
  // replaces 456. The length 15 is given because the text contains zero bytes.
  EXPECT_EQ(fileBytes(path), std::string("0123ABC789\0\0ABC", 15));
}

TEST(PwriteAll, ARaisedFailureNamesTheFileAndItsReason) {
  const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  std::size_t written = 99;
  EXPECT_EQ(pwriteAll(readOnly, bytes, 0, written), EBADF);
  EXPECT_EQ(written, 0u);
  try {
    pwriteAllOrRaise(readOnly, bytes, 0, "C:\\KORNIX\\KEYS.TMP");
    ADD_FAILURE() << "a write to a read-only descriptor was not raised";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.code(), errorCodeFromErrno(EBADF));
    EXPECT_EQ(error.systemError(), EBADF);
    EXPECT_EQ(error.file(), "C:\\KORNIX\\KEYS.TMP");
  }
  ::close(readOnly);
}

}  // namespace
}  // namespace kornix::platform
