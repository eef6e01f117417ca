#include "ndx/write_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "ndx/ndx_test_support.h"

namespace kornix::ndx {
namespace {

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Buffers handed over one after another land at their offsets, the last written first (as a builder writes its
// header last); each buffer comes back empty for the next bytes.
TEST(WriteBehind, WritesEachBufferAtItsOffsetAndGivesBackAnEmptyOne) {
  testing::TempDir dir;
  const auto file = dir.path() / "PAGES";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::vector<std::uint8_t> expected(3 << 20);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  {
    WriteBehind writer(fd);
    std::vector<std::uint8_t> buffer;
    for (std::size_t at = 4096; at < expected.size(); at += 1 << 20) {
      buffer.assign(expected.begin() + static_cast<std::ptrdiff_t>(at),
                    expected.begin() + static_cast<std::ptrdiff_t>(std::min(expected.size(), at + (1 << 20))));
      ASSERT_EQ(writer.write(buffer, at), 0);
      EXPECT_TRUE(buffer.empty());
    }
    buffer.assign(expected.begin(), expected.begin() + 4096);
    ASSERT_EQ(writer.write(buffer, 0), 0);
    EXPECT_EQ(writer.wait(), 0);
  }
  ::close(fd);
  EXPECT_EQ(bytesOf(file), expected);
}

// A write that fails is answered by the wait and by every later hand-over, which writes nothing more.
TEST(WriteBehind, AFailedWriteIsAnsweredFromThenOn) {
  testing::TempDir dir;
  const auto file = dir.path() / "READONLY";
  std::ofstream(file) << "kept";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    WriteBehind writer(fd);
    std::vector<std::uint8_t> buffer(512, 'x');
    EXPECT_EQ(writer.write(buffer, 0), 0);
    EXPECT_EQ(writer.wait(), EBADF);
    buffer.assign(512, 'y');
    EXPECT_EQ(writer.write(buffer, 512), EBADF);
    EXPECT_EQ(buffer.size(), 512u) << "kept by the caller";
  }
  ::close(fd);
  EXPECT_EQ(bytesOf(file), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
}

}  // namespace
}  // namespace kornix::ndx
