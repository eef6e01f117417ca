// The recorder sees every change of its directory's entries, whichever call makes it (by path or relative to an
// open directory), and the power-cut model keeps or loses each until the directory is flushed.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "durability/disk_recorder.h"
#include "durability/power_cut.h"
#include "support/temporary_directory.h"

namespace kornix::testing {
namespace {

// The part of a recorded op that these tests compare; its offset and bytes are left behind.
struct Seen {
  DiskOp::Kind kind;
  std::string name;
  std::string to;
  bool operator==(const Seen&) const = default;
};

// GoogleTest calls this to show a failed comparison. The kind appears as its number, so the rename
// of B to C prints as "5 B -> C".
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << static_cast<int>(seen.kind) << " " << seen.name << (seen.to.empty() ? "" : " -> " + seen.to);
}

std::vector<Seen> seen(const std::vector<DiskOp>& ops) {
  std::vector<Seen> kinds;
  for (const DiskOp& op : ops) {
    // createAt() writes bytes as well as creating the file, so writes are dropped here.
    // Truncations and key waits stay in, and an unexpected one fails the comparison.
    if (op.kind != DiskOp::Kind::Write && op.kind != DiskOp::Kind::Sync) kinds.push_back({op.kind, op.name, op.to});
  }
  return kinds;
}

class RecordedDirectory : public ::testing::Test {
 protected:
  RecordedDirectory() : fd_(::open(directory_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~RecordedDirectory() override { ::close(fd_); }

  // A failed ASSERT here ends this helper but not the test that called it. O_EXCL makes the open
  // fail if the name exists. Nothing is synced, so the write stays pending until the test syncs
  // the file.
  void createAt(const char* name, const char* bytes) {
    const int file = ::openat(fd_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0) << name;
    const std::size_t length = std::char_traits<char>::length(bytes);
    ASSERT_EQ(::pwrite(file, bytes, length, 0), static_cast<ssize_t>(length));
    ::close(file);
  }

  // Must stay declared before fd_, whose initialiser opens its path: members are made in
  // declaration order.
  TemporaryDirectory directory_;
  int fd_;
};

TEST_F(RecordedDirectory, SeesTheCallsRelativeToAnOpenDirectory) {
  DiskRecorder::record(directory_.path());
  createAt("A", "first");
  ASSERT_EQ(::linkat(fd_, "A", fd_, "B", 0), 0);
  ASSERT_EQ(::renameat2(fd_, "B", fd_, "C", RENAME_NOREPLACE), 0);
  ASSERT_EQ(::renameat(fd_, "C", fd_, "D"), 0);
  ASSERT_EQ(::unlinkat(fd_, "A", 0), 0);
  ASSERT_EQ(::fsync(fd_), 0);
  const std::vector<DiskOp> ops = DiskRecorder::stop();
  EXPECT_EQ(seen(ops), (std::vector<Seen>{{DiskOp::Kind::Create, "A", ""},
                                          {DiskOp::Kind::Link, "A", "B"},
                                          {DiskOp::Kind::Rename, "B", "C"},
                                          {DiskOp::Kind::Rename, "C", "D"},
                                          {DiskOp::Kind::Unlink, "A", ""},
                                          {DiskOp::Kind::SyncDirectory, "", ""}}));
}

// A file with two names holds the same bytes under both; the second name lasts only once the directory is
// flushed.
TEST_F(RecordedDirectory, ALinkIsAnotherNameOfTheSameFile) {
  DiskRecorder::record(directory_.path());
  createAt("A", "first");
  // Makes the creation of A last, so that the link made next is the one directory change still
  // pending.
  ASSERT_EQ(::fsync(fd_), 0);
  ASSERT_EQ(::linkat(fd_, "A", fd_, "B", 0), 0);
  const int file = ::openat(fd_, "B", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::pwrite(file, "FI", 2, 0), 2);
  // Covers "first", written through A, as well as "FI", because the model follows the file and not
  // the name.
  ASSERT_EQ(::fdatasync(file), 0);
  ::close(file);
  const PowerCutLog log({}, DiskRecorder::stop());
  const Files full = log.fullState(log.size());
  EXPECT_EQ(full.at("A"), (std::vector<std::uint8_t>{'F', 'I', 'r', 's', 't'}));
  EXPECT_EQ(full.at("B"), full.at("A"));
  const std::vector<std::size_t> pending = log.pending(log.size());
  ASSERT_EQ(pending.size(), 1u) << "the link, not yet in a flushed directory";
  EXPECT_EQ(log.op(pending.front()).kind, DiskOp::Kind::Link);
  // One flag for the one pending op: the link is lost, yet the bytes written through B remain in
  // A.
  const Files cut = log.cutState(log.size(), {false});
  EXPECT_FALSE(cut.contains("B"));
  EXPECT_EQ(cut.at("A"), full.at("A"));
}

}  // namespace
}  // namespace kornix::testing
